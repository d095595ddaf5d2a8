#include "network/companion/server.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string_view>

#include "core/files/read_limited.hpp"
#include "network/companion/endpoint_key.hpp"
#include "network/companion/loopback.hpp"
#include "network/companion/messages.hpp"
#include "network/companion/serve_connection.hpp"
#include "platform/data_folder.hpp"
#include "platform/net/blocking.hpp"
#include "platform/net/open_sockets.hpp"
#include "platform/threads/owned_thread.hpp"
#include "platform/threads/stop_descriptor.hpp"
#include "platform/threads/thread_group.hpp"

namespace network::companion {
namespace {

using wire::Socket;

using core::fail;

// Created 0600, and set to 0600 when an older file was there: it holds a key.
core::Result<void> publish(const std::string& path, const CompanionEntry& entry) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(messages::entry_not_saved);
  if (::fchmod(fd, 0600) != 0) {
    ::close(fd);
    return fail(messages::entry_not_saved);
  }
  if (!write_entry(fd, entry)) return fail(messages::entry_not_saved);
  return core::ok();
}

constexpr std::string_view accept_thread_name = "divadi-endpoint";
constexpr std::string_view connection_thread_name = "divadi-ep-conn";

// Waits on the listener and the stop at once; each loopback connection gets
// a thread of its own while fewer than four run, any other is closed. At
// the stop the connections are shut down, so that none waits on its caller.
void accept_loop(const std::shared_ptr<Endpoint>& endpoint, const platform::StopDescriptor& stop, Socket listener) {
  platform::OpenSockets sockets;  // outlives the threads that use it
  platform::ThreadGroup connections;
  while (!stop.raised()) {
    if (!stop.wait_readable(listener.get(), platform::StopDescriptor::no_limit)) continue;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    Socket connection(::accept4(listener.get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC));
    if (!connection.valid() || !is_loopback(peer) || connections.running() >= max_connections) continue;
    // A thread's body is copyable: the connection goes in shared.
    const auto watched = sockets.watch(connection.get());
    const bool started =
        connections.start(connection_thread_name,
                          [endpoint, &sockets, watched, connection = std::make_shared<Socket>(std::move(connection))] {
                            serve_connection(*endpoint, std::move(*connection));
                            sockets.forget(watched);
                          });
    if (!started) sockets.forget(watched);
  }
  sockets.shut_all();
}

}  // namespace

// The accept thread, stopped and joined by its last release. It waits longer
// than the thread waits for its connections, so that a thread ending on
// time is joined.
class EndpointThread {
 public:
  EndpointThread(std::shared_ptr<Endpoint> endpoint, std::shared_ptr<platform::StopDescriptor> stop)
      : endpoint_(std::move(endpoint)), stop_(std::move(stop)) {}
  EndpointThread(const EndpointThread&) = delete;
  EndpointThread& operator=(const EndpointThread&) = delete;
  ~EndpointThread() { stop(); }

  [[nodiscard]] bool start(Socket listener) {
    auto thread = platform::OwnedThread::start(
        accept_thread_name,
        [endpoint = endpoint_, stop = stop_, listener = std::make_shared<Socket>(std::move(listener))] {
          accept_loop(endpoint, *stop, std::move(*listener));
        });
    if (!thread) return false;
    thread_.emplace(std::move(*thread));
    return true;
  }

  void stop() {
    endpoint_->stop.store(true);
    stop_->raise();
    if (thread_) thread_->join_for(2 * platform::OwnedThread::default_join_wait);
  }

 private:
  std::shared_ptr<Endpoint> endpoint_;
  std::shared_ptr<platform::StopDescriptor> stop_;
  std::optional<platform::OwnedThread> thread_;
};

core::Result<CompanionRegistration> start_endpoint(CompanionApp own, const std::string& folder, Handlers handlers) {
  auto listener = listen_on_loopback();
  if (!listener) return fail(messages::bind_failed);
  if (!platform::set_blocking(listener->get(), false)) return fail(messages::not_available);
  const auto key = new_endpoint_key();
  auto stop = std::make_shared<platform::StopDescriptor>();
  if (!key || !stop->valid()) return fail(messages::not_available);
  const auto port = listener_port(listener->get());
  if (!port) return fail(messages::port_missing);
  if (!platform::create_data_folder(folder)) return fail(messages::folder_missing);
  const auto path = platform::file_in(folder, entry_file_name);
  CORE_CHECK(publish(path, CompanionEntry{own, *port, *key}));

  auto thread =
      std::make_shared<EndpointThread>(std::make_shared<Endpoint>(own, *key, std::move(handlers)), std::move(stop));
  if (!thread->start(std::move(*listener))) {
    (void)::unlink(path.c_str());
    return fail(messages::bind_failed);
  }
  return CompanionRegistration{path, std::move(thread), *key};
}

core::Result<CompanionRegistration> start_server(const std::string& folder, Handlers handlers) {
  return start_endpoint(CompanionApp::setlist, folder, std::move(handlers));
}

void release_registration(const CompanionRegistration& registration) {
  if (registration.thread) registration.thread->stop();
  if (registration.path.empty()) return;
  const auto file = core::files::read_limited(registration.path, entry_file_limit);
  if (file.outcome != core::files::LimitedRead::Outcome::text) return;
  const auto entry = parse_entry(file.text);
  if (entry && entry->key == registration.key) (void)::unlink(registration.path.c_str());
}

}  // namespace network::companion
