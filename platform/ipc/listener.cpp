/*
 * Accepts connections one after another and starts a session for each one that gets a slot.
 * `accept` and `on_accept` call each other in turn until `stop` closes the acceptor.
 */
#include "platform/ipc/listener.hpp"

#include <boost/asio/error.hpp>
#include <cstdio>

#include "platform/ipc/http_session.hpp"

namespace platform::ipc {

void report_network_error(const boost::beast::error_code& error, const char* during) {
  namespace net_error = boost::asio::error;
  // `end_of_stream` is a client that closed between requests, `partial_message` one that closed in
  // the middle of one.
  if (error == net_error::operation_aborted || error == net_error::eof || error == net_error::connection_reset ||
      error == net_error::broken_pipe || error == boost::beast::error::timeout ||
      error == boost::beast::http::error::end_of_stream || error == boost::beast::http::error::partial_message)
    return;
  std::fprintf(stderr, "divadi: ipc: %s: %s\n", during, error.message().c_str());
}

void Listener::accept() {
  acceptor_.async_accept(
      [self = shared_from_this()](const boost::beast::error_code& error, boost::asio::ip::tcp::socket socket) {
        self->on_accept(error, std::move(socket));
      });
}

void Listener::stop() {
  // The pending accept then completes, and `on_accept` finds the acceptor closed and does not
  // start another.
  boost::beast::error_code ignored;
  acceptor_.close(ignored);
}

void Listener::on_accept(const boost::beast::error_code& error, boost::asio::ip::tcp::socket socket) {
  if (!acceptor_.is_open()) return;  // the server stops
  if (error) {
    report_network_error(error, "accepting");
  } else {
    admit(std::move(socket));
  }
  accept();
}

void Listener::admit(boost::asio::ip::tcp::socket socket) {
  auto session = std::make_shared<HttpSession>(std::move(socket), state_);
  // The session holds its slot, so a shared pointer in the slot's callback could keep the session
  // alive through itself.
  auto slot = state_->slots.admit(http::ConnectionSlots::Clock::now(), [weak = std::weak_ptr(session)] {
    if (const auto displaced = weak.lock()) displaced->give_way();
  });
  // Every connection is busy with a request: the newcomer is closed.
  if (!slot) {
    state_->refusals->note(http::Refusal::no_slot);
    // Returning drops the only reference to the session, which closes its socket.
    return;
  }
  session->start(std::move(*slot));
}

}  // namespace platform::ipc
