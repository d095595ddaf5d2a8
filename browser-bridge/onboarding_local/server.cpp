#include "browser-bridge/onboarding_local/server.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "browser-bridge/onboarding_local/messages.hpp"
#include "browser-bridge/onboarding_local/request.hpp"
#include "network/companion/endpoint_key.hpp"
#include "network/companion/loopback.hpp"
#include "network/wire/labels.hpp"
#include "platform/data_folder.hpp"

namespace browser_bridge::onboarding_local {
namespace {

using core::fail;
using core::json::Value;
using network::wire::Socket;

constexpr std::chrono::milliseconds accept_poll{40};
constexpr std::chrono::milliseconds dormant_poll{100};

// What the server thread owns.
struct ServerContext {
  std::optional<Socket> listener;
  Endpoint endpoint;
  std::string path;
  std::string text;  // the link file's text, the same at every rewrite
  std::shared_ptr<SharedFlags> flags;
  ActivityCheck is_active;
  std::shared_ptr<const RequestHandler> handler;
};

// Listening again on the same port, with the link file back.
bool reopen(ServerContext& server) {
  auto listener = network::companion::listen_on_loopback(server.endpoint.port);
  if (!listener || !network::companion::make_non_blocking(listener->get())) return false;
  if (!publish_link_file(server.path, server.text)) return false;
  server.listener = std::move(listener);
  return true;
}

// Starts the connection's thread, which lowers the count when it ends;
// false when the system has no thread to give.
bool spawn_connection(const ServerContext& server, Socket connection) {
  try {
    std::thread([connection = std::make_shared<Socket>(std::move(connection)), flags = server.flags,
                 handler = server.handler, key = server.endpoint.key] {
      handle_connection(std::move(*connection), flags, *handler, key);
    }).detach();
    return true;
  } catch (const std::system_error&) {
    --server.flags->open_connections;
    return false;
  }
}

void run_server(ServerContext server) {
  while (!server.flags->stop) {
    if (!server.is_active()) {
      server.listener.reset();
      remove_link_file_if_ours(server.path, server.endpoint.key);
      std::this_thread::sleep_for(dormant_poll);
      continue;
    }
    if (!server.listener && !reopen(server)) {
      std::this_thread::sleep_for(dormant_poll);
      continue;
    }
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    Socket connection(::accept4(server.listener->get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC));
    if (!connection.valid()) {
      // Waits for the next connection, but at most one poll interval, so
      // that the stop flag and the activity check are seen in time.
      pollfd ready{server.listener->get(), POLLIN, 0};
      (void)::poll(&ready, 1, static_cast<int>(accept_poll.count()));
      continue;
    }
    if (!network::companion::is_loopback(peer)) continue;
    if (server.flags->open_connections++ >= max_connections) {
      --server.flags->open_connections;
      continue;
    }
    if (!spawn_connection(server, std::move(connection))) return;
  }
}

struct CountDown {
  std::atomic<int>& count;
  ~CountDown() { --count; }
};

}  // namespace

LocalLinkServer::~LocalLinkServer() {
  flags_->stop = true;
  remove_link_file_if_ours(path_, endpoint_.key);
}

void handle_connection(Socket connection, const std::shared_ptr<SharedFlags>& flags, const RequestHandler& handler,
                       const Key& key) {
  const CountDown count_down{flags->open_connections};
  auto session = network::wire::open_session(std::move(connection), key, false, network::wire::labels::onboarding);
  if (!session) return;
  const auto envelope = network::wire::receive_value(*session);
  if (!envelope) return;
  const std::string* actor = core::json::text_member(*envelope, "actor");
  if (actor == nullptr || actor->empty() || actor->size() > max_actor_bytes || flags->stop) return;
  const auto body = envelope->find("body");
  const Value request = body == envelope->end() ? Value() : *body;
  core::Result<Value> answer = Value{{"ready", true}};
  if (request != ping_body()) {
    const auto valid = parse_request(request);
    answer = valid ? handler(*actor, request) : core::Result<Value>(fail(valid.error().message));
  }
  (void)network::wire::send_text(*session, reply_text(answer));
}

core::Result<std::shared_ptr<LocalLinkServer>> start(const std::string& folder, ActivityCheck is_active,
                                                     RequestHandler handler) {
  auto flags = std::make_shared<SharedFlags>();
  auto listener = network::companion::listen_on_loopback();
  if (!listener) return fail(messages::link_not_started);
  if (!network::companion::make_non_blocking(listener->get())) return fail(messages::link_not_available);
  const auto key = network::companion::new_endpoint_key();
  if (!key) return fail(messages::link_not_available);
  const auto port = network::companion::listener_port(listener->get());
  if (!port) return fail(messages::port_missing);
  if (!platform::create_data_folder(folder)) return fail(messages::storage_unavailable);
  const Endpoint endpoint{*port, *key};
  const std::string path = platform::file_in(folder, link_file_name);
  const std::string text = write_link_file(endpoint);
  CORE_CHECK(publish_link_file(path, text));
  ServerContext server{std::move(listener),
                       endpoint,
                       path,
                       text,
                       flags,
                       std::move(is_active),
                       std::make_shared<const RequestHandler>(std::move(handler))};
  try {
    std::thread(run_server, std::move(server)).detach();
  } catch (const std::system_error&) {
    remove_link_file_if_ours(path, endpoint.key);
    return fail(messages::link_not_started);
  }
  return std::make_shared<LocalLinkServer>(path, std::move(flags), endpoint);
}

}  // namespace browser_bridge::onboarding_local
