#pragma once
// The service loop's mDNS side: discovery of the band's bridges
// ("_divadi-gw._tcp.local.") and this device's own advertisement with its
// bridge listener on TCP 17776.
//
// Discovery runs while a band identity exists, the app is awake and the
// network status is not "no network" (kind 2): on all interfaces for an even
// kind, for an odd one on the interface of its address (the responder
// answers each interface with that interface's own addresses). Any change
// of mode resets everything: routes stale, listener closed, advertisement
// withdrawn, daemon shut down, bridges forgotten. A daemon that cannot be
// made is not tried again until the mode changes; no mDNS failure is
// reported.
//
// The device advertises itself only with an odd kind and the bridge role on
// (never on this platform, where nothing reports an odd kind and the role
// stays off): a listener on the status's address, port 17776, then the
// service "DIVADI-<bridge id>" on host "gw-<bridge id>.local." with TXT
// "group", "version" = "1", "epoch". A failed bind is tried again every
// tick; a failed registration keeps the listener until the next
// withdrawal.
//
// Thread rule: used by the service loop's thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/result.hpp"
#include "core/text/ipv4.hpp"
#include "network/gateway/state.hpp"
#include "platform/mdns/responder.hpp"

namespace network::gateway {

inline constexpr std::string_view bridge_service_type = "_divadi-gw._tcp.local.";
inline constexpr std::uint16_t bridge_listener_port = 17776;

class Discovery {
 public:
  // A new band group: the advertisement of the old one is withdrawn and
  // the browse ends, to start again at the next tick.
  void forget_group();
  // One tick's discovery mode, advertising decision and browse events.
  void tick(GatewayState& state, const std::optional<BandIdentity>& link, bool sleeping);
  // The bridge listener to wait on, -1 when none is bound.
  [[nodiscard]] int listener() const;
  // The loop's end: the advertisement and the daemon go; the bridges stay.
  void stop();

 private:
  enum class Mode { inactive, all_interfaces, one_interface };

  void follow_mode(GatewayState& state, Mode wanted, const core::text::Ipv4& address);
  void reset(GatewayState& state);
  void start(GatewayState& state, Mode wanted, const core::text::Ipv4& address);
  void decide_advertising(GatewayState& state, const std::optional<BandIdentity>& link, bool wanted);
  void withdraw();
  void advertise(GatewayState& state, const BandIdentity& link);
  void take_events(GatewayState& state, const std::optional<BandIdentity>& link);
  void shut_daemon_down();

  Mode mode_ = Mode::inactive;
  std::optional<core::text::Ipv4> daemon_address_;
  std::unique_ptr<platform::mdns::MdnsResponder> daemon_;
  std::shared_ptr<platform::mdns::EventChannel> events_;
  Socket listener_;
  bool advertised_ = false;
  std::optional<std::string> full_name_;
  std::optional<core::text::Ipv4> advertise_address_;
  std::optional<core::text::Ipv4> registered_address_;
};

}  // namespace network::gateway
