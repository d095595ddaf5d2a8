/*
 * Drives one accepted socket through a loop: read_request leads to on_header, which picks the
 * route, whose branches lead to answer, upgrade or close, and on_write then starts the next read
 * or ends the connection. The handler of the pending operation holds a shared_ptr to the
 * connection, and that keeps it alive between steps. body_unread_ links the steps: the header sets
 * it, a body read whole clears it, and an answer sent while it is set ends the connection. Work
 * for the app leaves through hand_to_app and comes back into answer by way of the mailbox.
 */
#include "browser-bridge/local_http/local_connection.hpp"

#include "browser-bridge/local_http/json_body.hpp"
#include "browser-bridge/local_http/local_handlers.hpp"
#include "browser-bridge/local_http/local_websocket.hpp"
#include "platform/http/lingering_close.hpp"
#include "platform/http/request_start.hpp"

namespace browser_bridge::local_http {

namespace {

namespace beast = boost::beast;
namespace http = beast::http;

Response method_not_allowed(LocalRoute route) {
  auto response = plain_reply(405, {});
  // The reply has no body, so the content type that plain_reply may have set goes too.
  response.erase(http::field::content_type);
  response.set(http::field::allow, allowed_methods(route));
  return response;
}

// What the connection keeps for the socket task: its slot, and the run
// whose slot table the slot points into.
struct Admitted {
  // Must stay declared before the slot: members are destroyed in reverse order, so the slot is
  // given back while the run's table still exists.
  std::shared_ptr<LocalRun> run;
  platform::http::ConnectionSlots::Slot slot;
};

Response body_too_large() { return plain_reply(413, std::string(body_unread_text) + ": length limit exceeded"); }

}  // namespace

// The initialisers lean on the member order: reader_ takes its limits from run_, and the timer and
// mailbox take their executor from stream_, so stream_ and run_ must stay declared ahead of them.
LocalConnection::LocalConnection(boost::asio::ip::tcp::socket socket, std::shared_ptr<LocalRun> run)
    : stream_(std::move(socket)),
      run_(std::move(run)),
      reader_(run_->limits),
      app_wait_(stream_.get_executor()),
      mailbox_(std::make_shared<server::SessionMailbox>(stream_.get_executor())) {}

LocalConnection::~LocalConnection() { mailbox_->close(); }

// The object must already be owned by a shared_ptr, since the first read calls shared_from_this.
void LocalConnection::start(platform::http::ConnectionSlots::Slot slot) {
  slot_ = std::move(slot);
  // Answers are first written without waiting: a browser that reads slowly
  // must not hold the local API's thread.
  beast::error_code error;
  stream_.socket().non_blocking(true, error);
  if (error) return close();
  read_request();
}

// Closing the socket makes a pending read complete with an error, so the connection then ends
// through the usual error path.
void LocalConnection::give_way() {
  run_->refusals->note(platform::http::Refusal::gave_way);
  beast::error_code ignored;
  stream_.socket().close(ignored);
}

void LocalConnection::read_request() {
  platform::http::read_next_request(stream_, reader_, slot_, [self = shared_from_this()](const beast::error_code& error) {
    self->on_header(error);
  });
}

void LocalConnection::on_header(const beast::error_code& error) {
  const auto start = platform::http::take_request_header(error, reader_, slot_, *run_->refusals);
  if (!start) return close();
  const auto& request = reader_.request();
  keep_alive_ = start->keep_alive;
  body_unread_ = start->body_unread;
  route_ = route_of(request.target());
  if (!accepts(route_, request.method())) return answer(method_not_allowed(route_));
  if (route_ == LocalRoute::websocket) return upgrade();
  // The profile routes hand their raw body to their own handlers, which answer with their own
  // error texts, so they branch off before the JSON content type check.
  if (route_ == LocalRoute::member_profile || route_ == LocalRoute::member_profile_lan) {
    reader_.set_body_limit(body_limit(route_));
    if (reader_.body_too_large()) {
      run_->refusals->note(platform::http::Refusal::too_large);
      return answer(body_too_large());
    }
    if (!body_unread_) return relay({});
    return reader_.read_body(stream_, [self = shared_from_this()](const beast::error_code& error) {
      if (self->body_read(error)) self->relay(self->reader_.body());
    });
  }
  // Such a route never reads a body; if the client sent one, body_unread_ is still set and the
  // connection ends after the answer.
  if (!takes_json_body(route_, request.method())) return answer(handle_request(*run_->bridge, route_, request, nullptr));
  if (!json_content_type(request)) return answer(plain_reply(415, std::string(not_json_text)));
  reader_.set_body_limit(body_limit(route_));
  if (reader_.body_too_large()) {
    run_->refusals->note(platform::http::Refusal::too_large);
    return answer(body_too_large());
  }
  reader_.read_body(stream_, [self = shared_from_this()](const beast::error_code& error) { self->on_body(error); });
}

bool LocalConnection::body_read(const beast::error_code& error) {
  // The body limit error shares its category with the framing errors below, so it must be tested
  // first or it would be answered with 400 instead of 413.
  if (error == http::error::body_limit) {
    run_->refusals->note(platform::http::Refusal::too_large);
    answer(body_too_large());
    return false;
  }
  // A body that breaks the message's framing (a bad chunk, say).
  if (error && error.category() == http::make_error_code(http::error::bad_chunk).category()) {
    answer(plain_reply(400, std::string(body_unread_text) + ": " + error.message()));
    return false;
  }
  if (error) {
    if (const auto refusal = platform::http::refusal_of(error, true)) run_->refusals->note(*refusal);
    close();
    return false;
  }
  body_unread_ = false;
  return true;
}

void LocalConnection::on_body(const beast::error_code& error) {
  if (!body_read(error)) return;
  auto document = read_json_body(reader_.body());
  if (!document) return answer(document.take_error());
  answer(handle_request(*run_->bridge, route_, reader_.request(), &document.value()));
}

// The body view points into the reader. The handlers parse it before they return, so the work they
// hand back does not depend on it.
void LocalConnection::relay(std::string_view body) {
  const auto& request = reader_.request();
  const auto now = run_->bridge->clock();
  auto handled = route_ == LocalRoute::member_profile_lan
                     ? member_profile_lan(*run_->bridge, request, body, now)
                     : member_profile(*run_->bridge, request.method(), request, body, now);
  if (auto* response = std::get_if<Response>(&handled)) return answer(std::move(*response));
  hand_to_app(std::move(std::get<AppWork>(handled)));
}

void LocalConnection::hand_to_app(AppWork work) {
  app_wait_.expires_at(boost::asio::steady_timer::time_point::max());
  // This wait never expires by itself. Its handler holds the connection while no read or write is
  // pending, until the result cancels it.
  app_wait_.async_wait([self = shared_from_this()](const beast::error_code&) {});
  auto finish = std::make_shared<decltype(work.finish)>(std::move(work.finish));
  // The weak pointer keeps unfinished work from prolonging the connection's life: if the runtime
  // has ended and dropped the wait, the late result goes nowhere.
  auto back = [weak = weak_from_this(), finish](std::optional<core::Result<core::json::Value>> result) {
    if (const auto self = weak.lock()) {
      self->app_wait_.cancel();
      self->answer((*finish)(std::move(result)));
    }
  };
  const bool posted = run_->pool->post([call = std::move(work.call), mailbox = mailbox_, back]() {
    std::optional<core::Result<core::json::Value>> result;
    try {
      result = call();
    } catch (...) {
      result.reset();  // a failed task: the browser is told so
    }
    mailbox->deliver([back, result = std::move(result)]() mutable { back(std::move(result)); });
  });
  // A pool that takes no more work counts as a task without a result, which finish turns into an
  // error answer.
  if (!posted) back(std::nullopt);
}

void LocalConnection::answer(Response response) {
  const auto& request = reader_.request();
  response_ = std::move(response);
  response_.version(request.version());
  // Unread body bytes would otherwise be parsed as the next request on this connection.
  if (body_unread_) keep_alive_ = false;
  response_.keep_alive(keep_alive_);
  response_.prepare_payload();
  // The length of the GET answer stays in the header.
  if (request.method() == http::verb::head) response_.body().clear();
  // The request reference above is not to be used after this.
  reader_.release();
  send_answer();
}

// Most answers fit the socket's send room: written at once, they skip the
// runtime's timed write, which costs more than making the answer.
void LocalConnection::send_answer() {
  serializer_.emplace(response_);
  beast::error_code error;
  http::write(stream_.socket(), *serializer_, error);
  if (error != boost::asio::error::would_block) return on_write(error);
  stream_.expires_after(run_->write_time);
  // The serializer remembers what the first write sent, so this one continues where that stopped.
  // It refers to response_, which must therefore stay untouched until on_write.
  http::async_write(stream_, *serializer_, [self = shared_from_this()](const beast::error_code& error, std::size_t) {
    self->on_write(error);
  });
}

void LocalConnection::upgrade() {
  auto admitted = admit_local_socket(*run_->bridge, reader_.request(), run_->bridge->clock());
  if (!admitted) return answer(admitted.take_error());
  // The WebSocket stream takes over the socket, and a deadline left on the TCP stream would still
  // cut it off.
  stream_.expires_never();
  // From here stream_ is moved from, so neither answer nor close can be used for this connection
  // any more.
  auto socket = std::make_shared<server::WebSocket>(std::move(stream_));
  socket->read_message_max(server::max_websocket_message);
  socket->async_accept(reader_.request(), [self = shared_from_this(), socket,
                                           local = std::move(admitted).value()](const beast::error_code& error) mutable {
    // The handshake reads the request until it completes, hence the release here and not earlier.
    self->reader_.release();
    if (error) return;
    run_socket(socket, self->run_->bridge, self->run_->session,
               std::make_shared<Admitted>(self->run_, std::move(self->slot_)), std::move(local));
  });
}

void LocalConnection::on_write(const beast::error_code& error) {
  serializer_.reset();
  response_ = {};
  if (error) return close();
  if (body_unread_) {
    slot_.waiting(platform::http::ConnectionSlots::Clock::now());
    // Closing a TCP socket with unread input can reset the connection and lose the answer before
    // the client has read it, so the rest is drained for a bounded time. The slot is marked as
    // waiting first, so a draining connection can give way to a newer one.
    platform::http::close_lingering(stream_, run_->linger_time, [self = shared_from_this()] {});
    return;
  }
  if (!keep_alive_) return close();
  // The last route may have set its own limit, which must not carry over to the next request.
  reader_.set_body_limit(default_body_limit);
  read_request();
}

void LocalConnection::close() {
  beast::error_code ignored;
  stream_.socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
  stream_.socket().close(ignored);
}

}  // namespace browser_bridge::local_http
