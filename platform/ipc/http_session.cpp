#include "platform/ipc/http_session.hpp"

#include <boost/asio/post.hpp>
#include <utility>


// Asio must add MSG_NOSIGNAL to every send, so that a client that went away
// never raises SIGPIPE.
#if !defined(BOOST_ASIO_HAS_MSG_NOSIGNAL)
#error "sends need MSG_NOSIGNAL"
#endif

namespace platform::ipc {

namespace beast = boost::beast;
namespace http = beast::http;

HttpSession::HttpSession(boost::asio::ip::tcp::socket socket, std::shared_ptr<ConnectionState> state)
    : stream_(std::move(socket)), state_(std::move(state)) {}

HttpSession::~HttpSession() { state_->open_connections.fetch_sub(1); }

void HttpSession::read_request() {
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(state_->limits.header_bytes));
  parser_->body_limit(state_->limits.body_bytes);
  stream_.expires_after(state_->limits.read_time);
  http::async_read(stream_, buffer_, *parser_,
                   [self = shared_from_this()](const beast::error_code& error, std::size_t) { self->on_read(error); });
}

void HttpSession::on_read(const beast::error_code& error) {
  if (error == http::error::body_limit) {
    keep_alive_ = false;
    write(body_too_large());
    return;
  }
  if (error) {
    report_network_error(error, "reading a request");
    close();
    return;
  }
  handle(parser_->get());
}

void HttpSession::handle(const Request& request) {
  version_ = request.version();
  keep_alive_ = request.keep_alive();
  const RequestView view{request.method() == http::verb::post, request.target(), request[http::field::authorization],
                         request.body(), request.method() == http::verb::get};
  auto routed = route(view, state_->token);
  if (auto* answer = std::get_if<Answer>(&routed)) {
    write(std::move(*answer));
    return;
  }
  if (auto* file = std::get_if<FileRequest>(&routed)) {
    write_file(*file);
    return;
  }

  auto& invocation = std::get<Invocation>(routed);
  // A command may run for a while; the deadline starts again with the answer.
  stream_.expires_never();
  Call call{invocation.command, std::move(invocation.args), ReplyHandle([self = shared_from_this()](Reply reply) {
              boost::asio::post(self->stream_.get_executor(), [self, reply = std::move(reply)] {
                self->write(reply_answer(reply));
              });
            })};
  if (!state_->invoke(call)) write(unknown_command(invocation.command));
}

void HttpSession::begin_response(unsigned status, std::string_view content_type) {
  response_ = {};
  response_.version(version_);
  response_.result(status);
  response_.set(http::field::content_type, content_type);
  response_.set(http::field::cache_control, "no-store");
}

void HttpSession::write(Answer answer) {
  begin_response(answer.status, "application/json");
  if (answer.status == 401) response_.set(http::field::www_authenticate, "Bearer");
  response_.body() = std::move(answer.body);
  send();
}

void HttpSession::write_file(const FileRequest& request) {
  const auto& front_end = state_->front_end;
  auto file = front_end.files ? front_end.files(request.path) : std::nullopt;
  if (!file) {
    write(file_not_found());
    return;
  }
  begin_response(200, file->content_type);
  response_.set("Content-Security-Policy", front_end.content_policy);
  response_.set("X-Content-Type-Options", "nosniff");
  response_.body() = std::move(file->bytes);
  send();
}

void HttpSession::send() {
  response_.keep_alive(keep_alive_);
  response_.prepare_payload();
  stream_.expires_after(state_->limits.write_time);
  http::async_write(stream_, response_,
                    [self = shared_from_this()](const beast::error_code& error, std::size_t) { self->on_write(error); });
}

void HttpSession::on_write(const beast::error_code& error) {
  if (error) {
    report_network_error(error, "writing an answer");
    close();
    return;
  }
  if (!keep_alive_) {
    close();
    return;
  }
  read_request();
}

void HttpSession::close() {
  beast::error_code ignored;
  stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
}

}  // namespace platform::ipc
