#pragma once
// Browsing one DNS-SD service type on the local network: what a service
// needs of an mDNS browser, whichever implements it. The output's RTP-MIDI
// sessions, the browser bridges, the gateway bridges and the onboarding
// requests all browse through this; a responder (responder.hpp) browses too.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/result.hpp"
#include "core/text/ipv4.hpp"
#include "platform/threads/channel.hpp"

namespace platform::mdns {

using Ipv6 = std::array<std::uint8_t, 16>;
using IpAddress = std::variant<core::text::Ipv4, Ipv6>;

// An instance was seen (its name announced) but not yet resolved.
struct ServiceFound {
  std::string service_type;  // e.g. "_apple-midi._udp.local."
  std::string full_name;     // instance name, ".", service type
  bool operator==(const ServiceFound&) const = default;
};

// One entry of a service's TXT record ("key=value"); a key written alone
// has an empty value.
struct TxtEntry {
  std::string key;
  std::string value;
  bool operator==(const TxtEntry&) const = default;
};

// An instance with its target's addresses and its port, the target's name
// and the TXT entries in the responder's order (none while no TXT record
// came; a later one is reported as a new resolution).
struct ServiceResolved {
  std::string full_name;
  std::vector<IpAddress> addresses;
  std::uint16_t port = 0;
  std::string host;  // dotted with the final dot, as the SRV record names it
  std::vector<TxtEntry> txt;
  bool operator==(const ServiceResolved&) const = default;
};

// An instance said goodbye or its record expired.
struct ServiceRemoved {
  std::string service_type;
  std::string full_name;
  bool operator==(const ServiceRemoved&) const = default;
};

using BrowseEvent = std::variant<ServiceFound, ServiceResolved, ServiceRemoved>;
using EventChannel = Channel<BrowseEvent>;

// Events wait here for their reader; beyond this many the newest are
// dropped, which a reader that drains on every pass never meets.
inline constexpr std::size_t browse_channel_capacity = 4096;

class MdnsBrowser {
 public:
  // Shuts the browser down.
  virtual ~MdnsBrowser() = default;

  // Starts browsing `service_type` (a name ending in "._udp.local." or
  // "._tcp.local."); its events arrive on the returned channel, which the
  // browser's own thread fills. One browse per browser.
  [[nodiscard]] virtual core::Result<std::shared_ptr<EventChannel>> browse(std::string_view service_type) = 0;

  // Stops browsing and closes the channel; called again it does nothing.
  virtual void shutdown() = 0;
};

}  // namespace platform::mdns
