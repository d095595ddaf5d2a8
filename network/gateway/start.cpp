/*
 * Builds a gateway and makes it the process's one. Creation reads the settings, binds a loopback
 * listener, writes the client file with its port and password, fills the state and starts the
 * service thread last. Starting looks in the slot first, creates only when that is empty, and lets
 * the slot decide between two starts at once. A successful start, first or later, ends with the
 * bridge role off, the route cleared and the carried tunnels shut down.
 */
#include "network/gateway/start.hpp"

#include <arpa/inet.h>
#include <openssl/rand.h>
#include <sys/socket.h>

#include "core/crypto/sha256.hpp"
#include "core/files/read_limited.hpp"
#include "core/files/write_file_atomically.hpp"
#include "core/text/uuid.hpp"
#include "network/gateway/files.hpp"
#include "network/gateway/messages.hpp"
#include "network/gateway/meter.hpp"
#include "network/gateway/service_loop.hpp"
#include "network/gateway/slot.hpp"
#include "network/gateway/sockets.hpp"
#include "network/gateway/tunnel.hpp"
#include "network/random_uuid.hpp"

namespace network::gateway {
namespace {

std::optional<std::string> make_password() {
  std::array<std::uint8_t, 32> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return std::nullopt;
  return core::crypto::to_hex(bytes);
}

struct BoundListener {
  Socket socket;
  std::uint16_t port = 0;
};

core::Result<BoundListener> bind_listener() {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The port stays 0 from the zeroed struct, so the system picks a free one; getsockname below
  // then overwrites `address` with the port chosen.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (!socket.valid() || ::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket.get(), 64) != 0 || !set_blocking(socket.get(), false))
    return core::fail(messages::client_not_started);
  socklen_t length = sizeof address;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return core::fail("Lokale online client ontbreekt");
  return BoundListener{std::move(socket), ntohs(address.sin_port)};
}

bool holds_bytes(const std::string& path, std::string_view bytes) {
  const auto read = core::files::read_limited(path, bytes.size());
  return read.outcome == core::files::LimitedRead::Outcome::text && read.text == bytes;
}

std::uint64_t system_unix_seconds() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
  // A clock set before 1970 gives a negative count, which the cast would turn into a huge number.
  return seconds < 0 ? 0 : static_cast<std::uint64_t>(seconds);
}

}  // namespace

GatewayParts system_parts() {
  GatewayParts parts;
  parts.clocks.unix_seconds = system_unix_seconds;
  parts.connector = desktop_connector();
  return parts;
}

core::Result<std::shared_ptr<GatewayState>> Gateway::create(const std::string& data_dir, GatewayParts parts) {
  CORE_TRY(Settings settings, read_settings(data_dir));
  CORE_TRY(BoundListener listener, bind_listener());
  const auto password = make_password();
  const auto instance = random_uuid();
  if (!password || !instance) return core::fail(messages::client_not_started);
  // Written after listen() has succeeded: a client that reads the file at once can already
  // connect, and waits in the listen queue until the service takes it.
  CORE_CHECK(core::files::write_file_atomically(data_dir + "/gateway-client.json",
                                                client_config_text(listener.port, *password)));
  auto state = std::make_shared<GatewayState>();
  state->data_dir = data_dir;
  state->proxy_url = "http://127.0.0.1:" + std::to_string(listener.port);
  state->password = *password;
  state->instance = core::text::uuid_to_text(*instance);
  // Captures its own copy of the path and reads the identity again on each call, so a changed band
  // is seen without a restart.
  state->band_identity = [data_dir] { return read_band_identity(data_dir); };
  state->connector = std::move(parts.connector);
  state->clocks = std::move(parts.clocks);
  state->network_status = std::move(parts.network_status);
  state->make_mdns = std::move(parts.make_mdns);
  state->settings = std::move(settings);
  state->meter = read_meter(data_dir);
  // Last, because the new thread reads the fields set above without a lock.
  CORE_CHECK(spawn_service(state, std::move(listener.socket)));
  return state;
}

core::Result<void> switch_bridge_role_off(GatewayState& state) {
  // Held across the file write, so that file and memory change as one step for other holders of
  // this lock. When the write fails, `enabled` keeps its value.
  const std::lock_guard lock(state.settings_lock);
  const auto path = state.data_dir + "/gateway.json";
  const auto text = settings_text(Settings{false, state.settings.id});
  // Most starts find the role already off: the file then holds these very
  // bytes, and writing them again would only cost two flushes.
  if (!holds_bytes(path, text)) CORE_CHECK(core::files::write_file_atomically(path, text));
  state.settings.enabled = false;
  return core::ok();
}

core::Result<std::shared_ptr<GatewayState>> start_gateway(const std::string& data_dir) {
  return start_gateway(data_dir, system_parts());
}

core::Result<std::shared_ptr<GatewayState>> start_gateway(const std::string& data_dir, GatewayParts parts) {
  auto gateway = gateway_in_slot();
  if (gateway == nullptr) {
    // `parts` is used only here: with a gateway already in the slot they are dropped, and that
    // gateway keeps its own.
    CORE_TRY(auto created, Gateway::create(data_dir, std::move(parts)));
    gateway = fill_slot(created);
    if (gateway != created) {
      // Another start won meanwhile: this one stops its own thread.
      stop_service(*created);
    }
  }
  CORE_CHECK(switch_bridge_role_off(*gateway));
  ++gateway->generation;
  clear_route(*gateway);
  close_connections(*gateway);
  return gateway;
}

}  // namespace network::gateway
