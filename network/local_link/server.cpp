#include "network/local_link/server.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include "network/companion/endpoint_key.hpp"
#include "network/companion/loopback.hpp"
#include "network/local_link/envelope.hpp"
#include "network/local_link/messages.hpp"
#include "platform/data_folder.hpp"
#include "platform/net/blocking.hpp"
#include "platform/threads/thread_group.hpp"

namespace network::local_link {
namespace {

using core::fail;
using core::json::Value;
using network::wire::Socket;

constexpr std::chrono::milliseconds accept_poll{40};
constexpr std::chrono::milliseconds dormant_poll{100};

// What every connection of one server shares.
struct Service {
  LinkSetup setup;
  RequestHandler handler;
};

// What the server thread owns.
struct ServerContext {
  Socket listener;  // not valid while the link is withdrawn
  Endpoint endpoint;
  std::string path;
  std::string text;  // the link file's text, the same at every rewrite
  std::shared_ptr<SharedFlags> flags;
  ActivityCheck is_active;
  std::shared_ptr<const Service> service;
};

struct CountDown {
  std::atomic<int>& count;
  ~CountDown() { --count; }
};

// One connection: the channel as responder, one envelope, one reply. The
// connection is closed and the open-connection count lowered on every way
// out; nothing is reported.
void handle_connection(Socket connection, SharedFlags& flags, const Service& service, const Key& key) {
  const CountDown count_down{flags.open_connections};
  auto session = network::wire::open_session(std::move(connection), key, false, service.setup.label);
  if (!session) return;
  const auto envelope = network::wire::receive_value(*session);
  if (!envelope) return;
  const std::string* actor = core::json::text_member(*envelope, "actor");
  if (actor == nullptr || actor->empty() || actor->size() > max_actor_bytes || flags.stop.raised()) return;
  if (service.setup.refuses_actor && service.setup.refuses_actor(*actor)) return;
  const auto body = envelope->find("body");
  const Value request = body == envelope->end() ? Value() : *body;
  core::Result<Value> answer = ping_answer();
  if (request != ping_body()) {
    const auto valid = service.setup.check(request);
    answer = valid ? service.handler(*actor, request) : core::Result<Value>(fail(valid.error().message));
  }
  (void)network::wire::send_text(*session, reply_text(answer));
}

// Listening again on the same port, with the link file back.
bool reopen(ServerContext& server) {
  auto listener = network::companion::listen_on_loopback(server.endpoint.port);
  if (!listener || !platform::set_blocking(listener->get(), false)) return false;
  if (!publish_link_file(server.path, server.text)) return false;
  server.listener = std::move(*listener);
  return true;
}

// Starts the connection's thread, which lowers the count when it ends.
// When the system has no thread to give, only this connection is dropped:
// the link stays served and its file stays true.
void spawn_connection(const ServerContext& server, platform::ThreadGroup& connections, Socket connection) {
  const auto watched = server.flags->sockets.watch(connection.get());
  const bool started = connections.start(
      "link-connection", [connection = std::make_shared<Socket>(std::move(connection)), flags = server.flags,
                          service = server.service, key = server.endpoint.key, watched] {
        handle_connection(std::move(*connection), *flags, *service, key);
        flags->sockets.forget(watched);
      });
  if (started) return;
  --server.flags->open_connections;
  server.flags->sockets.forget(watched);
}

void run_server(ServerContext server) {
  const auto& stop = server.flags->stop;
  platform::ThreadGroup connections;
  while (!stop.raised()) {
    if (!server.is_active()) {
      server.listener.close();
      remove_link_file_if_ours(server.path, server.endpoint.key);
      (void)stop.wait(dormant_poll);
      continue;
    }
    if (!server.listener.valid() && !reopen(server)) {
      (void)stop.wait(dormant_poll);
      continue;
    }
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    Socket connection(::accept4(server.listener.get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC));
    if (!connection.valid()) {
      // Waits for the next connection or the stop, but at most one poll
      // interval, so that the activity check is seen in time. A failing
      // accept (out of descriptors, say) waits the whole interval.
      const bool none_waiting = errno == EAGAIN || errno == EWOULDBLOCK;
      if (none_waiting) (void)stop.wait_readable(server.listener.get(), accept_poll);
      else (void)stop.wait(accept_poll);
      continue;
    }
    if (!network::companion::is_loopback(peer)) continue;
    if (server.flags->open_connections++ >= max_connections) {
      --server.flags->open_connections;
      continue;
    }
    spawn_connection(server, connections, std::move(connection));
  }
  // No new connection from here on; the open ones read their end, and a
  // reply under way still goes out before they are joined.
  server.listener.close();
  server.flags->sockets.shut_all();
}

}  // namespace

LocalLinkServer::~LocalLinkServer() {
  flags_->stop.raise();
  // Joined before the file goes, so that a last pass cannot publish it again.
  if (thread_) thread_->join_for(2 * platform::OwnedThread::default_join_wait);
  remove_link_file_if_ours(path_, endpoint_.key);
}

core::Result<std::shared_ptr<LocalLinkServer>> start(const std::string& folder, LinkSetup setup,
                                                     ActivityCheck is_active, RequestHandler handler) {
  auto flags = std::make_shared<SharedFlags>();
  auto listener = network::companion::listen_on_loopback();
  if (!listener) return fail(setup.not_started);
  if (!platform::set_blocking(listener->get(), false)) return fail(setup.not_usable);
  const auto key = network::companion::new_endpoint_key();
  if (!key) return fail(setup.not_usable);
  const auto port = network::companion::listener_port(listener->get());
  if (!port) return fail(messages::port_missing);
  if (!platform::create_data_folder(folder)) return fail(messages::storage_unavailable);
  const Endpoint endpoint{*port, *key};
  const std::string path = platform::file_in(folder, setup.file_name);
  const std::string text = write_link_file(endpoint);
  CORE_CHECK(publish_link_file(path, text));
  const std::string_view not_started = setup.not_started;
  ServerContext server{std::move(*listener),
                       endpoint,
                       path,
                       text,
                       flags,
                       std::move(is_active),
                       std::make_shared<const Service>(Service{std::move(setup), std::move(handler)})};
  auto thread = platform::OwnedThread::start(
      "link-server", [server = std::make_shared<ServerContext>(std::move(server))] { run_server(std::move(*server)); });
  if (!thread) {
    remove_link_file_if_ours(path, endpoint.key);
    return fail(not_started);
  }
  return std::make_shared<LocalLinkServer>(path, std::move(flags), endpoint, std::move(*thread));
}

}  // namespace network::local_link
