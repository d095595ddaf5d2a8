#pragma once
// The shared state of the internet gateway: one `GatewayState` per running
// gateway, held by every thread that serves it (the service loop, each proxy
// and bridge connection, the tunnel pumps, the status readers).
//
// Fields fixed at creation are read without a lock. Each lock guards only
// its own field and is held for a copy or a short change, never across
// network input or output; the only nesting is the meter lock around the
// status snapshot's other locks (status.hpp) and `bridges` then `route` in
// the service loop. Counters and flags are atomics without ordering between
// them: a reader may see a value that changes right after.

#include <netinet/in.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/crypto/sha256.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "platform/mdns/responder.hpp"
#include "platform/net/open_sockets.hpp"
#include "platform/net/socket.hpp"
#include "platform/threads/owned_thread.hpp"

namespace network::gateway {

using platform::Socket;
using Monotonic = std::chrono::steady_clock;

// gateway.json: whether this device lends its internet to the band, and its
// bridge identity (a UUID text, kept in the form it was read).
struct Settings {
  bool enabled = false;
  std::string id;
};

// Derived from peer.json on every use, never stored by the gateway.
struct BandIdentity {
  std::string group;  // 64 lower-case hex digits
  std::string name;
  std::array<std::uint8_t, 32> key{};
};

// One band bridge found on the LAN.
struct BridgeEntry {
  std::string name;   // the resolved full service name
  std::string epoch;  // TXT "epoch", empty when none was sent
  sockaddr_in addr{};
};
[[nodiscard]] bool same_address(const sockaddr_in& a, const sockaddr_in& b);
[[nodiscard]] bool operator==(const BridgeEntry& a, const BridgeEntry& b);

// The network as a platform layer reports it. Nothing on this platform
// writes one, so every reader sees the default record (kind 0: all
// interfaces, no address known).
struct NetworkStatus {
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  bool flag = false;
  std::uint8_t kind = 0;  // 2: no network; odd: `address` is this device's LAN address
  std::array<std::uint8_t, 4> address{};
};
// Equal as the route check wants it: the two values and the flag; for a
// snapshot of kind 1 an odd kind with the same address, else an even kind.
[[nodiscard]] bool network_unchanged(const NetworkStatus& snapshot, const NetworkStatus& now);

// The last road that worked through a bridge or the uplink.
struct GatewayRoute {
  std::string group;
  core::crypto::Digest key_fingerprint{};
  std::optional<BridgeEntry> bridge;  // none: this device's own uplink
  Monotonic::time_point stored_at;
  NetworkStatus network;
  std::uint64_t generation = 0;
};

// The daily traffic meter (gateway-meter.json; `hour` and `hour_bytes` are
// never stored).
struct Meter {
  std::uint64_t day = 0;
  std::uint64_t requests = 0;
  std::uint64_t up = 0;
  std::uint64_t down = 0;
  bool abnormal = false;
  core::json::Array log;
  std::uint64_t hour = 0;
  std::uint64_t hour_bytes = 0;
};

// The roads out of this device. `connect_direct` dials the web service host
// on port 443 (its socket may be left non-blocking: the plain pump polls
// it); the uplink exists only on platforms that can lend internet.
class Connector {
 public:
  virtual ~Connector() = default;
  [[nodiscard]] virtual core::Result<Socket> connect_uplink() = 0;
  virtual void release_uplink() = 0;
  [[nodiscard]] virtual core::Result<Socket> connect_direct() = 0;
};

// The clocks the gateway reads, so that tests can hold time still.
// Makes the mDNS responder and browser that discovery and the advertisement
// run on.
using MdnsFactory = std::function<core::Result<std::unique_ptr<platform::mdns::MdnsResponder>>()>;

struct Clocks {
  std::function<Monotonic::time_point()> monotonic = [] { return Monotonic::now(); };
  // Whole seconds since 1970-01-01 UTC (0 for an earlier clock).
  std::function<std::uint64_t()> unix_seconds;
};

struct GatewayState {
  // Fixed at creation.
  std::string data_dir;
  std::string proxy_url;  // "http://127.0.0.1:<port>"
  std::string password;   // 64 lower-case hex digits; never logged
  std::string instance;   // a UUID, new at every start (the "epoch")
  std::function<std::optional<BandIdentity>()> band_identity;
  std::shared_ptr<Connector> connector;
  Clocks clocks;
  std::function<NetworkStatus()> network_status = [] { return NetworkStatus{}; };
  MdnsFactory make_mdns;  // none: no discovery

  std::mutex settings_lock;
  Settings settings;
  std::mutex bridges_lock;
  std::vector<BridgeEntry> bridges;  // at most 16, insertion order, one per addr
  std::mutex connections_lock;
  std::map<std::string, Socket> connections;  // tunnels carried as a bridge, by tunnel id
  std::mutex meter_lock;
  Meter meter;
  std::mutex route_lock;
  std::optional<GatewayRoute> route;
  std::mutex change_listener_lock;
  std::shared_ptr<std::function<void()>> change_listener;

  std::atomic<std::uint64_t> active{0};
  std::atomic<std::uint64_t> live_connections{0};
  std::atomic<std::uint64_t> transferring{0};
  std::atomic<std::uint64_t> mobile_tunnels{0};
  std::atomic<std::uint64_t> generation{0};
  std::atomic<std::uint64_t> availability_revision{0};
  std::atomic<bool> closing{false};
  std::atomic<bool> sleeping{false};
  std::atomic<bool> via_bridge{false};
  std::atomic<bool> direct_ok{false};

  // The proxy and bridge connections being served, which the stop ends.
  platform::OpenSockets served;
  // The service thread (service_loop.hpp), set once at creation.
  std::optional<platform::OwnedThread> service;
};

[[nodiscard]] bool is_bridge_enabled(GatewayState& state);
void clear_route(GatewayState& state);
// Whether `bridges` holds an entry equal to `entry`.
[[nodiscard]] bool bridge_listed(GatewayState& state, const BridgeEntry& entry);
// Shuts down both directions of every carried tunnel; their owners close
// and remove them.
void close_connections(GatewayState& state);
void set_change_listener(GatewayState& state, std::shared_ptr<std::function<void()>> listener);
// The app's sleep and wake: the flag, a new generation, no route; falling
// asleep also ends the tunnels this device carries.
void set_sleeping(GatewayState& state, bool asleep);

// Adds one to an atomic counter and takes it off again when the guard ends,
// on every path.
class CountGuard {
 public:
  explicit CountGuard(std::atomic<std::uint64_t>& counter) : counter_(&counter) { ++*counter_; }
  // Takes over an increment someone else made (the accepting loop's).
  CountGuard(std::atomic<std::uint64_t>& counter, std::adopt_lock_t) : counter_(&counter) {}
  CountGuard(const CountGuard&) = delete;
  CountGuard& operator=(const CountGuard&) = delete;
  ~CountGuard() { --*counter_; }

 private:
  std::atomic<std::uint64_t>* counter_;
};

}  // namespace network::gateway
