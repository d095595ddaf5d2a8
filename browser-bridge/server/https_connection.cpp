/*
 * Carries one TCP connection through a chain of asynchronous steps: the handshake leads to
 * `read_request`, that to `on_header`, which answers or upgrades, and `on_write` then reads again,
 * lingers or closes. Each handler holds a shared pointer to the connection, so the object outlives
 * the pending step and may go once no new step is started. `reader_` keeps the request and
 * `response_` the answer between steps.
 */
#include "browser-bridge/server/https_connection.hpp"

#include <boost/beast/websocket.hpp>

#include "browser-bridge/messages.hpp"
#include "browser-bridge/server/health_routes.hpp"
#include "core/json/canonical.hpp"
#include "platform/http/lingering_close.hpp"
#include "platform/http/request_start.hpp"

namespace browser_bridge::server {

namespace {

namespace beast = boost::beast;
namespace beast_http = beast::http;

enum class Route { health, revocations, websocket, none };

// The query is cut off before comparing, so "/v1/ws?a=1" matches "/v1/ws"; without a "?" the whole
// target is used. The match is exact: "/v1/health/" gives `none`.
Route route_of(std::string_view target) {
  const auto path = target.substr(0, target.find('?'));
  if (path == "/v1/health") return Route::health;
  if (path == "/v1/revocations") return Route::revocations;
  if (path == "/v1/ws") return Route::websocket;
  return Route::none;
}

// What the connection keeps for the socket task: its slot, and the run
// whose slot table the slot points into.
struct Admitted {
  // Declared before `slot` so that it is destroyed after it: the slot must be given back while its
  // table still exists.
  std::shared_ptr<ServerRun> run;
  platform::http::ConnectionSlots::Slot slot;
};

}  // namespace

// `stream_` is declared before `run_`, so `*run->tls` is read before `run` is moved from;
// `reader_` comes later and must use `run_`. Reordering the fields would break this.
HttpsConnection::HttpsConnection(boost::asio::ip::tcp::socket socket, std::shared_ptr<ServerRun> run)
    : stream_(std::move(socket), *run->tls), run_(std::move(run)), reader_(run_->limits) {}

// Needs an object already owned by a shared pointer, because the handler calls `shared_from_this`.
// The slot counts as waiting from here, so a stalled handshake can also give way to a newer
// connection.
void HttpsConnection::start(platform::http::ConnectionSlots::Slot slot) {
  slot_ = std::move(slot);
  slot_.waiting(platform::http::ConnectionSlots::Clock::now());
  beast::get_lowest_layer(stream_).expires_after(run_->handshake_time);
  stream_.async_handshake(boost::asio::ssl::stream_base::server,
                          [self = shared_from_this()](const beast::error_code& error) {
                            if (error) {
                              self->close();
                              return;
                            }
                            self->read_request();
                          });
}

// Closing the socket makes the pending operation end with an error, and its handler then winds the
// connection down.
void HttpsConnection::give_way() {
  run_->refusals->note(platform::http::Refusal::gave_way);
  beast::error_code ignored;
  beast::get_lowest_layer(stream_).socket().close(ignored);
}

void HttpsConnection::read_request() {
  platform::http::read_next_request(stream_, reader_, slot_, [self = shared_from_this()](const beast::error_code& error) {
    self->on_header(error);
  });
}

void HttpsConnection::on_header(const beast::error_code& error) {
  const auto start = platform::http::take_request_header(error, reader_, slot_, *run_->refusals);
  if (!start) return close();
  const auto& request = reader_.request();
  keep_alive_ = start->keep_alive;
  body_unread_ = start->body_unread;
  // The rest of an unread body would be taken for the start of the next request, so the connection
  // cannot be reused.
  if (body_unread_) keep_alive_ = false;
  const auto route = route_of(request.target());
  const auto method = request.method();
  // The path is judged before the method: a POST to an unknown path gets 404, to a known one 405.
  if (route == Route::none) return answer(404, {}, "text/plain; charset=utf-8");
  if (method != beast_http::verb::get && method != beast_http::verb::head)
    return answer(405, {}, "text/plain; charset=utf-8");
  auto& bridge = *run_->bridge;
  switch (route) {
    case Route::health: return answer(200, core::json::canonical_text(health(bridge)), "application/json");
    case Route::revocations: return answer(200, core::json::canonical_text(revocations(bridge)), "application/json");
    default: break;
  }
  // HEAD passed the method test above but cannot open a WebSocket, so it gets 426 like a plain
  // GET.
  if (method != beast_http::verb::get || !beast::websocket::is_upgrade(request))
    return answer(426, {}, "text/plain; charset=utf-8");
  const auto origin = request.find(beast_http::field::origin);
  // A missing Origin header is refused as well; the first test also keeps `origin->value()` from
  // reading past the last field.
  const bool allowed = origin != request.end() &&
                       origin_allowed(origin->value(), bridge.test_bind_address.has_value()) &&
                       bridge.connections < max_live_connections;
  if (!allowed) return answer(403, std::string(messages::link_not_allowed), "text/plain; charset=utf-8");
  upgrade();
}

void HttpsConnection::answer(unsigned status, std::string body, std::string_view content_type) {
  const auto& request = reader_.request();
  const bool head = request.method() == beast_http::verb::head;
  response_ = {};
  response_.version(request.version());
  response_.result(status);
  if (status == 405) response_.set(beast_http::field::allow, "GET, HEAD");
  if (status == 426) response_.set(beast_http::field::upgrade, "websocket");
  response_.set(beast_http::field::content_type, content_type);
  response_.body() = std::move(body);
  response_.keep_alive(keep_alive_);
  response_.prepare_payload();
  if (head) response_.body().clear();  // the length of the GET answer stays in the header
  // `request` refers into the reader, so the release has to follow its last use.
  reader_.release();
  beast::get_lowest_layer(stream_).expires_after(run_->write_time);
  beast_http::async_write(stream_, response_, [self = shared_from_this()](const beast::error_code& error, std::size_t) {
    self->on_write(error);
  });
}

void HttpsConnection::upgrade() {
  // The deadline left from earlier steps would otherwise still cut off the long-lived WebSocket.
  beast::get_lowest_layer(stream_).expires_never();
  // From here `stream_` is moved from; the steps that read, write or close through it must not run
  // again.
  auto socket = std::make_shared<WebSocket>(std::move(stream_));
  socket->read_message_max(max_websocket_message);
  socket->async_accept(reader_.request(), [self = shared_from_this(), socket](const beast::error_code& error) {
    self->reader_.release();
    // No answer is sent on a failed accept: returning drops the last handles, which closes the
    // socket.
    if (error) return;
    run_socket(socket, self->run_->bridge, self->run_->session,
               std::make_shared<Admitted>(self->run_, std::move(self->slot_)));
  });
}

void HttpsConnection::on_write(const beast::error_code& error) {
  // The write refers to `response_` until it ends, so the answer is first dropped here.
  response_ = {};
  if (error) return close();
  // Closing at once with unread input can make TCP reset the connection and lose the answer before
  // the client reads it. The empty handler keeps this object, and so the stream, alive while
  // lingering.
  if (body_unread_) {
    slot_.waiting(platform::http::ConnectionSlots::Clock::now());
    platform::http::close_lingering(beast::get_lowest_layer(stream_), run_->linger_time,
                                    [self = shared_from_this()] {});
    return;
  }
  if (!keep_alive_) return close();
  read_request();
}

// Closes at TCP level without a TLS goodbye; errors are ignored because the peer may already be
// gone.
void HttpsConnection::close() {
  beast::error_code ignored;
  beast::get_lowest_layer(stream_).socket().shutdown(boost::asio::ip::tcp::socket::shutdown_both, ignored);
  beast::get_lowest_layer(stream_).socket().close(ignored);
}

}  // namespace browser_bridge::server
