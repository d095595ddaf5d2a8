/*
 * Each tick derives the wanted mode from the network status, band identity and sleep state, and
 * restarts the daemon when that mode or its address changed. It then settles the advertisement,
 * which needs the daemon, and finally drains the browse events. That order lets the event step
 * recognise this device's own advertisement by the name just registered.
 */
#include "network/gateway/discovery.hpp"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstring>

#include "network/gateway/bridge_list.hpp"
#include "network/gateway/sockets.hpp"

namespace network::gateway {
namespace {

constexpr std::uint8_t no_network = 2;

// Gives an invalid socket on failure, which `advertise` takes as a reason to stop before
// registering anything.
Socket bind_bridge_listener(const core::text::Ipv4& address) {
  Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return socket;
  // Address reuse lets the fixed port be bound again soon after an earlier listener closed, while
  // old connections may still linger.
  const int on = 1;
  (void)::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in bound{};
  bound.sin_family = AF_INET;
  std::memcpy(&bound.sin_addr.s_addr, address.data(), address.size());
  bound.sin_port = htons(bridge_listener_port);
  // Made non-blocking after listening, so an accept with no caller waiting returns at once.
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&bound), sizeof bound) != 0 || ::listen(socket.get(), 16) != 0)
    return Socket();
  (void)set_blocking(socket.get(), false);
  return socket;
}

}  // namespace

// A running browse reports each service once, so the new group's bridges it
// already saw would never be heard of again: the daemon goes, and the next
// tick starts discovery afresh when it is still wanted.
void Discovery::forget_group() {
  withdraw();
  shut_daemon_down();
  events_.reset();
  // The next tick that wants discovery now sees a change of mode, so `follow_mode` runs `reset`,
  // which clears the old group's bridges, and then `start`.
  mode_ = Mode::inactive;
}

void Discovery::tick(GatewayState& state, const std::optional<BandIdentity>& link, bool sleeping) {
  const NetworkStatus network = state.network_status();
  const bool lan_address_known = network.kind % 2 == 1;
  Mode wanted = Mode::inactive;
  if (!sleeping && link && network.kind != no_network)
    wanted = lan_address_known ? Mode::one_interface : Mode::all_interfaces;
  follow_mode(state, wanted, network.address);

  const bool offer = is_bridge_enabled(state) && !sleeping;
  // Updated only while the role is offered, so it is set before `advertise` reads it.
  if (offer) advertise_address_ = network.address;
  decide_advertising(state, link, lan_address_known && offer);
  take_events(state, link);
}

int Discovery::listener() const { return listener_.get(); }

// `mode_` keeps its value, so a later tick in the same mode would not start the daemon again.
void Discovery::stop() {
  shut_daemon_down();
  listener_.close();
  events_.reset();
}

void Discovery::follow_mode(GatewayState& state, Mode wanted, const core::text::Ipv4& address) {
  if (wanted == Mode::inactive) {
    if (mode_ != Mode::inactive) reset(state);
    mode_ = Mode::inactive;
    return;
  }
  if (mode_ == wanted && (wanted == Mode::all_interfaces || daemon_address_ == address)) return;
  reset(state);
  start(state, wanted, address);
}

void Discovery::reset(GatewayState& state) {
  ++state.generation;
  clear_route(state);
  listener_.close();
  shut_daemon_down();
  events_.reset();
  {
    const std::lock_guard lock(state.bridges_lock);
    state.bridges.clear();
  }
  // Lets `decide_advertising` advertise afresh in the same tick once a new daemon runs.
  advertised_ = false;
}

// The responder answers every interface with that interface's own
// addresses, so for one interface nothing is narrowed further: the
// advertisement there names the address the status reported.
void Discovery::start(GatewayState& state, Mode wanted, const core::text::Ipv4& address) {
  // Recorded before the daemon is made, so after a failure `follow_mode` finds nothing changed and
  // does not try again.
  mode_ = wanted;
  daemon_address_ = address;
  if (!state.make_mdns) return;
  auto made = state.make_mdns();
  if (!made) return;
  daemon_ = std::move(*made);
  if (auto browse = daemon_->browse(bridge_service_type)) events_ = std::move(*browse);
}

// Does nothing while the wanted and actual state agree. Otherwise it withdraws first, so a moved
// address closes the old listener before a new one is bound. Without a band identity it withdraws
// on every tick, which has no effect once nothing is left.
void Discovery::decide_advertising(GatewayState& state, const std::optional<BandIdentity>& link, bool wanted) {
  const bool moved = advertised_ && advertise_address_ != registered_address_;
  if (link && wanted == advertised_ && !moved) return;
  withdraw();
  if (link && daemon_ && wanted) advertise(state, *link);
}

void Discovery::withdraw() {
  listener_.close();
  if (daemon_ && full_name_) (void)daemon_->unregister_service(*full_name_);
  full_name_.reset();
  advertised_ = false;
}

void Discovery::advertise(GatewayState& state, const BandIdentity& link) {
  // Bound before registering, so the service is not announced while nothing listens on its port.
  // `advertise_address_` must hold a value here.
  listener_ = bind_bridge_listener(*advertise_address_);
  if (!listener_.valid()) return;
  std::string id;
  {
    const std::lock_guard lock(state.settings_lock);
    id = state.settings.id;
  }
  const platform::mdns::ServiceRecord record{
      .instance = "DIVADI-" + id,
      .service_type = std::string(bridge_service_type),
      .host = "gw-" + id + ".local.",
      .port = bridge_listener_port,
      .txt = {{"group", link.group}, {"version", "1"}, {"epoch", state.instance}}};
  // The name is kept only after a successful registration, so `withdraw` does not unregister a
  // service that was never accepted.
  if (daemon_->register_service(record)) full_name_ = record.full_name();
  advertised_ = true;
  registered_address_ = advertise_address_;
}

void Discovery::take_events(GatewayState& state, const std::optional<BandIdentity>& link) {
  if (!events_) return;
  // Takes what is queued until the channel is empty. Without a band identity resolved services are
  // consumed and dropped, while removals still apply.
  while (auto event = events_->try_receive()) {
    if (const auto* resolved = std::get_if<platform::mdns::ServiceResolved>(&*event)) {
      if (link) enter_resolved_bridge(state, *resolved, link->group, full_name_);
    } else if (const auto* removed = std::get_if<platform::mdns::ServiceRemoved>(&*event)) {
      remove_bridge(state, removed->full_name);
    }
  }
}

void Discovery::shut_daemon_down() {
  if (!daemon_) return;
  // Must precede the shutdown, as unregistering needs the daemon. After `withdraw` the name is
  // empty and this step is skipped.
  if (full_name_) (void)daemon_->unregister_service(*full_name_);
  full_name_.reset();
  daemon_->shutdown();
  daemon_.reset();
}

}  // namespace network::gateway
