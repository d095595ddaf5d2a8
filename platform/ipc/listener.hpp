#pragma once
// Accepts the IPC stand-in's connections (internal to ipc/), at most
// `Limits::connections` at once: past that, the connection that has waited
// longest for a request gives way, or, when all are busy with one, the
// newcomer is closed at once.

#include <memory>

#include <boost/asio/ip/tcp.hpp>

#include "platform/ipc/connection_state.hpp"

namespace platform::ipc {

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(boost::asio::ip::tcp::acceptor acceptor, std::shared_ptr<ConnectionState> state)
      : acceptor_(std::move(acceptor)), state_(std::move(state)) {}

  void accept();
  // Takes no further connection; the IPC thread only.
  void stop();

 private:
  void on_accept(const boost::beast::error_code& error, boost::asio::ip::tcp::socket socket);
  void admit(boost::asio::ip::tcp::socket socket);

  boost::asio::ip::tcp::acceptor acceptor_;
  std::shared_ptr<ConnectionState> state_;
};

}  // namespace platform::ipc
