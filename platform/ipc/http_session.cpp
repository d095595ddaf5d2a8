/*
 * Carries one connection through its requests: `read_request`, `on_header` and, for a command,
 * `on_body` lead to `handle`, which writes an answer, writes a file or invokes the command. Every
 * plain answer leaves through `send`, and `on_write` then reads the next request or ends the
 * connection. A call that names a channel hands the stream to an `EventStream` instead. Each
 * pending operation holds a shared pointer to the session, so the session ends when a step starts
 * no further one. Session state is touched on the stream's executor, to which work done elsewhere
 * is posted back.
 */
#include "platform/ipc/http_session.hpp"

#include <boost/asio/post.hpp>
#include <utility>

#include "platform/http/lingering_close.hpp"
#include "platform/ipc/event_stream.hpp"
#include "platform/messages.hpp"
#include "platform/ipc/read_request.hpp"

// Asio must add MSG_NOSIGNAL to every send, so that a client that went away
// never raises SIGPIPE.
#if !defined(BOOST_ASIO_HAS_MSG_NOSIGNAL)
#error "sends need MSG_NOSIGNAL"
#endif

namespace platform::ipc {

namespace beast = boost::beast;
namespace beast_http = beast::http;

namespace {

// Bodies from this size on are read into arguments on the readers' threads;
// smaller ones take less time than the hand-over.
constexpr std::size_t read_beside_bytes = 256 * 1024;

}  // namespace

HttpSession::HttpSession(boost::asio::ip::tcp::socket socket, std::shared_ptr<ConnectionState> state)
    : stream_(std::move(socket)), state_(std::move(state)), reader_(state_->limits.read) {}

// Separate from the constructor because the slot's displacement callback needs a weak pointer to a
// session that already exists.
void HttpSession::start(http::ConnectionSlots::Slot slot) {
  slot_ = std::move(slot);
  read_request();
}

// Closing the socket makes the pending operation complete with an error, and that handler ends the
// session.
void HttpSession::give_way() {
  state_->refusals->note(http::Refusal::gave_way);
  beast::error_code ignored;
  stream_.socket().close(ignored);
}

// Asked before a read, after the headers and before a complete request is handled, since the stop
// may come between any of these steps. On true the caller must return at once.
bool HttpSession::closed_for_stop() {
  if (!state_->answers.stopping()) return false;
  close();
  return true;
}

void HttpSession::read_request() {
  if (closed_for_stop()) return;
  slot_.waiting(http::ConnectionSlots::Clock::now());
  reader_.read_header(stream_, [self = shared_from_this()](const beast::error_code& error) { self->on_header(error); });
}

void HttpSession::on_header(const beast::error_code& error) {
  if (error) {
    on_read_error(error);
    return;
  }
  if (closed_for_stop()) return;
  const auto& header = reader_.request();
  version_ = header.version();
  keep_alive_ = header.keep_alive();
  // The decision owns its strings, so it can outlast the header it was made from while the body is
  // read into the same reader.
  auto decided = route_head(request_head(header, reader_.body_too_large()), state_->token);
  if (auto* command = std::get_if<CommandRequest>(&decided)) {
    reader_.read_body(
        stream_, [self = shared_from_this(), command = std::move(*command)](const beast::error_code& error) mutable {
          self->on_body(std::move(command), error);
        });
    return;
  }
  // The body, if any, stays unread: the connection ends with the answer.
  body_unread_ = reader_.has_body();
  // Unread body bytes would otherwise be taken for the start of the next request.
  if (body_unread_) keep_alive_ = false;
  if (auto* answer = std::get_if<Answer>(&decided)) {
    handle(std::move(*answer));
    return;
  }
  handle(std::get<FileRequest>(std::move(decided)));
}

void HttpSession::on_body(CommandRequest request, const beast::error_code& error) {
  // A declared length past the limit was already refused in `on_header`; this is for a body whose
  // size shows only as it arrives, such as a chunked one.
  if (error == beast_http::error::body_limit) {
    keep_alive_ = false;
    body_unread_ = true;
    handle(body_too_large());
    return;
  }
  if (error) {
    on_read_error(error);
    return;
  }
  // A body of 262143 bytes is read right here; one of 262144 goes to the readers.
  if (reader_.body().size() < read_beside_bytes) {
    handle_arguments(read_arguments(std::move(request), reader_.body(), state_->limits.read.body_bytes));
    return;
  }
  // Not displaceable while its body is read; nothing on the IPC thread
  // touches the reader until the arguments come back.
  slot_.busy();
  const bool posted = state_->readers.post([self = shared_from_this(), request = std::move(request)]() mutable {
    auto arguments = read_arguments(std::move(request), self->reader_.body(), self->state_->limits.read.body_bytes);
    // Back to the IPC thread, because `handle_arguments` changes the slot, the reader and the
    // response.
    boost::asio::post(self->stream_.get_executor(), [self, arguments = std::move(arguments)]() mutable {
      self->handle_arguments(std::move(arguments));
    });
  });
  if (!posted) close();  // the server is stopping
}

// Widens the two-way result to `Routed`, which can also be a file, so that every outcome passes
// through `handle`.
void HttpSession::handle_arguments(std::variant<Answer, Invocation> arguments) {
  std::visit([this](auto&& routed) { handle(std::move(routed)); }, std::move(arguments));
}

void HttpSession::on_read_error(const beast::error_code& error) {
  // Errors that count as a refusal, judged also by whether a request had begun, go to the refusal
  // log; the others go to the error output. Either way the connection ends.
  if (const auto refusal = http::refusal_of(error, reader_.began())) {
    state_->refusals->note(*refusal);
  } else {
    report_network_error(error, "reading a request");
  }
  close();
}

void HttpSession::handle(Routed routed) {
  if (closed_for_stop()) return;
  // The request is complete: the connection may not be displaced until its
  // answer is out, and the request's memory goes now.
  slot_.busy();
  reader_.release();
  if (auto* answer = std::get_if<Answer>(&routed)) {
    if (answer->status == 401) state_->refusals->note(http::Refusal::unauthorised);
    if (answer->status == 413) state_->refusals->note(http::Refusal::too_large);
    write(std::move(*answer));
    return;
  }
  if (auto* file = std::get_if<FileRequest>(&routed)) {
    write_file(*file);
    return;
  }
  invoke(std::get<Invocation>(std::move(routed)));
}

void HttpSession::invoke(Invocation invocation) {
  // A command may run for a while; the deadline starts again with the answer.
  stream_.expires_never();
  if (names_channel(invocation.args)) {
    invoke_streaming(std::move(invocation));
    return;
  }
  // The reply may come from another thread, so the handle posts it to the IPC thread; the captured
  // pointer keeps the session alive while the command runs.
  Call call{invocation.command, std::move(invocation.args), ReplyHandle([self = shared_from_this()](Reply reply) {
              boost::asio::post(self->stream_.get_executor(), [self, reply = std::move(reply)]() mutable {
                self->write(reply_answer(std::move(reply)));
              });
            })};
  // The arguments have been moved into the call by now, but the command's name was not, because
  // this answer needs it.
  if (!state_->invoke(call)) write(unknown_command(invocation.command));
}

// The connection belongs to the event stream from here to its end.
void HttpSession::invoke_streaming(Invocation invocation) {
  // The event stream refers to `stream_`, a member of this session, so it takes the session as its
  // owner.
  auto events = std::make_shared<EventStream>(stream_, shared_from_this(), state_->limits.write_time, state_->answers);
  // The head has to be queued before the command gets the channel, or a message could go out ahead
  // of it.
  events->start();
  Call call{invocation.command, std::move(invocation.args),
            ReplyHandle([events, executor = stream_.get_executor()](Reply reply) {
              boost::asio::post(executor,
                                [events, reply = std::move(reply)]() mutable { events->reply(std::move(reply)); });
            }),
            events->channel()};
  // The 200 head is already on its way, so the failure can be told only as the closing event.
  if (!state_->invoke(call)) events->reply(core::fail(messages::unknown_command(invocation.command)));
}

void HttpSession::begin_response(unsigned status, std::string_view content_type) {
  // The response object is used again for each request; a header left from the last one, such as a
  // content policy, would go out with this one.
  response_ = {};
  response_.version(version_);
  response_.result(status);
  response_.set(beast_http::field::content_type, content_type);
  response_.set(beast_http::field::cache_control, "no-store");
}

void HttpSession::write(Answer answer) {
  begin_response(answer.status, "application/json");
  if (answer.status == 401) response_.set(beast_http::field::www_authenticate, "Bearer");
  response_.body() = std::move(answer.body.pieces);
  send();
}

void HttpSession::write_file(const FileRequest& request) {
  const auto& front_end = state_->front_end;
  // Without a file lookup in the front end, every path answers 404.
  auto file = front_end.files ? front_end.files(request.path) : std::nullopt;
  if (!file) {
    write(file_not_found());
    return;
  }
  begin_response(200, file->content_type);
  response_.set("Content-Security-Policy", front_end.content_policy);
  response_.set("X-Content-Type-Options", "nosniff");
  response_.body() = reply_text(std::move(file->bytes)).pieces;
  send();
}

void HttpSession::send() {
  // An answer begun after the stop tells the client that the connection closes, and `on_write`
  // then closes it.
  if (state_->answers.stopping()) keep_alive_ = false;
  response_.keep_alive(keep_alive_);
  // Takes the content length from the body's pieces, so the body must be set before this.
  response_.prepare_payload();
  stream_.expires_after(state_->limits.write_time);
  // Paired with the `end` in `on_write`. The response is a member because the write refers to it
  // until then.
  state_->answers.begin();
  beast_http::async_write(stream_, response_, [self = shared_from_this()](const beast::error_code& error, std::size_t) {
    self->on_write(error);
  });
}

void HttpSession::on_write(const beast::error_code& error) {
  // Comes before the error check: a failed write must be counted off too, or the stop would wait
  // its full time for it.
  state_->answers.end();
  response_ = {};
  if (error) {
    report_network_error(error, "writing an answer");
    close();
    return;
  }
  if (body_unread_) {
    // Displaceable again while the rest of the body is dropped.
    slot_.waiting(http::ConnectionSlots::Clock::now());
    // Closing with unread input can reset the connection and lose the answer on its way. The empty
    // handler does nothing but keep the session, and so the stream, alive until the lingering
    // ends.
    http::close_lingering(stream_, state_->limits.linger_time, [self = shared_from_this()] {});
    return;
  }
  if (!keep_alive_) {
    close();
    return;
  }
  read_request();
}

// Shuts down the sending side only; the socket itself closes with the session, when its last
// handler is gone.
void HttpSession::close() {
  beast::error_code ignored;
  stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_send, ignored);
}

}  // namespace platform::ipc
