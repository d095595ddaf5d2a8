#include "platform/ipc/server.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <thread>

#include "platform/http/run_until_stopped.hpp"
#include "platform/ipc/listener.hpp"
#include "platform/messages.hpp"
#include "platform/threads/thread_name.hpp"

namespace platform::ipc {

namespace net = boost::asio;
using tcp = net::ip::tcp;

// Two threads read large bodies, so that one long strict read neither holds
// up the other connections nor waits for the ones before it.
constexpr std::size_t body_readers = 2;

struct Server::Runtime {
  // Before the io context, so that it outlives every handler that posts to it.
  TaskPool readers{body_readers, "divadi-ipc-read"};
  net::io_context io{1};
  // What the stop reaches on the IPC thread.
  std::shared_ptr<ConnectionState> state;
  std::shared_ptr<Listener> listener;
  std::thread thread;
};

namespace {

core::Result<tcp::acceptor> bind_loopback(net::io_context& io) {
  const auto failed = [](const boost::system::error_code& error) {
    return core::fail(messages::ipc_start_failed(error.message()));
  };
  tcp::acceptor acceptor(io);
  boost::system::error_code error;
  acceptor.open(tcp::v4(), error);
  if (error) return failed(error);
  acceptor.set_option(net::socket_base::reuse_address(true), error);
  if (error) return failed(error);
  acceptor.bind({net::ip::address_v4::loopback(), 0}, error);
  if (error) return failed(error);
  acceptor.listen(net::socket_base::max_listen_connections, error);
  if (error) return failed(error);
  return acceptor;
}

void run_until_stopped(net::io_context& io) {
  name_this_thread("divadi-ipc");
  http::run_until_stopped(io, "divadi: ipc: ");
}

}  // namespace

core::Result<std::unique_ptr<Server>> Server::start(Invoke invoke, std::string token, FrontEnd front_end,
                                                    Limits limits) {
  auto runtime = std::make_unique<Runtime>();
  CORE_TRY(auto acceptor, bind_loopback(runtime->io));
  const auto port = acceptor.local_endpoint().port();

  auto refusals =
      std::make_shared<http::RefusalReporter>(runtime->io.get_executor(), "divadi: ipc: ", limits.refusal_log_interval);
  auto state = std::make_shared<ConnectionState>(std::move(invoke), std::move(token), std::move(front_end), limits,
                                                 std::move(refusals), runtime->readers);
  runtime->state = state;
  runtime->listener = std::make_shared<Listener>(std::move(acceptor), std::move(state));
  runtime->listener->accept();

  runtime->thread = std::thread(run_until_stopped, std::ref(runtime->io));
  return std::unique_ptr<Server>(new Server(std::move(runtime), port));
}

Server::Server(std::unique_ptr<Runtime> runtime, std::uint16_t port) : runtime_(std::move(runtime)), port_(port) {}

Server::~Server() { stop(); }

void Server::stop() {
  if (!runtime_->thread.joinable()) return;
  // Posted before the readers stop, so that a body they still read finds
  // the stop made and is refused.
  net::post(runtime_->io, [state = runtime_->state, listener = runtime_->listener] {
    listener->stop();
    state->answers.stop();
  });
  runtime_->readers.stop();
  runtime_->state->answers.wait_out(runtime_->state->limits.finish_time);
  runtime_->io.stop();
  runtime_->thread.join();
}

}  // namespace platform::ipc
