#pragma once
// The listening side of a server run on a single-threaded runtime: the
// socket it binds, the loop that accepts connections into the run's slot
// table, and the watch that stops the runtime when the run's stop signal is
// raised.
//
// A `Run` holds `slots` (ConnectionSlots) and `refusals` (a
// RefusalReporter); a `Connection` is made from the accepted socket and the
// run, and has `start(slot)` and `give_way()`.
//
// Threads: the runtime's one thread.

#include <unistd.h>

#include <memory>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>

#include "platform/http/connection_slots.hpp"
#include "platform/http/refusal_log.hpp"
#include "platform/threads/stop_descriptor.hpp"

namespace platform::http {

enum class ListenResult { listening, bind_failed, non_blocking_failed };

// Opens, binds and listens, then switches to non-blocking. SO_REUSEADDR: a
// run that starts again meets the connections of the one before it in
// TIME_WAIT.
inline ListenResult open_listener(boost::asio::ip::tcp::acceptor& acceptor,
                                  const boost::asio::ip::tcp::endpoint& address, int backlog = 128) {
  boost::system::error_code error;
  acceptor.open(address.protocol(), error);
  if (!error) acceptor.set_option(boost::asio::socket_base::reuse_address(true), error);
  if (!error) acceptor.bind(address, error);
  if (!error) acceptor.listen(backlog, error);
  if (error) return ListenResult::bind_failed;
  acceptor.non_blocking(true, error);
  return error ? ListenResult::non_blocking_failed : ListenResult::listening;
}

template <class Connection, class Run>
struct AcceptLoop : std::enable_shared_from_this<AcceptLoop<Connection, Run>> {
  AcceptLoop(boost::asio::io_context& io, boost::asio::ip::tcp::acceptor acceptor, std::shared_ptr<Run> run)
      : io(io), acceptor(std::move(acceptor)), run(std::move(run)) {}

  // Accepts until the runtime stops; an accept error stops it and sets `failed`.
  void accept() {
    acceptor.async_accept([self = this->shared_from_this()](const boost::system::error_code& error,
                                                            boost::asio::ip::tcp::socket socket) {
      if (error == boost::asio::error::operation_aborted) return;
      if (error) {
        self->failed = true;
        self->io.stop();
        return;
      }
      self->admit(std::move(socket));
      self->accept();
    });
  }

  void admit(boost::asio::ip::tcp::socket socket) {
    auto connection = std::make_shared<Connection>(std::move(socket), run);
    auto slot = run->slots.admit(ConnectionSlots::Clock::now(), [weak = std::weak_ptr(connection)] {
      if (const auto displaced = weak.lock()) displaced->give_way();
    });
    if (!slot) {
      run->refusals->note(Refusal::no_slot);
      return;
    }
    connection->start(std::move(*slot));
  }

  boost::asio::io_context& io;
  boost::asio::ip::tcp::acceptor acceptor;
  std::shared_ptr<Run> run;
  bool failed = false;
};

// Stops `io` once `stop` is raised; keep the watch while the runtime runs.
[[nodiscard]] inline std::shared_ptr<boost::asio::posix::stream_descriptor> stop_on_signal(
    boost::asio::io_context& io, const StopDescriptor& stop) {
  auto watch = std::make_shared<boost::asio::posix::stream_descriptor>(io, ::dup(stop.fd()));
  watch->async_wait(boost::asio::posix::stream_descriptor::wait_read, [&io](const boost::system::error_code& error) {
    if (!error) io.stop();
  });
  return watch;
}

}  // namespace platform::http
