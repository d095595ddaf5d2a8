#pragma once
// Making DNS-SD services known on the local network, and browsing beside
// them: what a service needs of an mDNS responder, whichever implements it.
// The browser bridge advertises itself through this and watches for the
// other bridges with the same responder's browse.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "platform/mdns/browser.hpp"

namespace platform::mdns {

struct ServiceRecord {
  std::string instance;       // one DNS label of 1 to 63 bytes, without dots: "setlist-<id>"
  std::string service_type;   // "_name._tcp.local." or "_name._udp.local."
  std::string host;           // dotted with the final dot, ending in ".local."
  std::uint16_t port = 0;     // 1 or higher
  std::vector<TxtEntry> txt;  // written in this order; keys printable ASCII without "="

  // The instance name, a dot and the service type.
  [[nodiscard]] std::string full_name() const { return instance + "." + service_type; }
};

// A responder is a browser too: `browse` watches one service type on the
// same socket, and the responder's own services appear in it like any
// other. `shutdown` also says goodbye for every service still registered.
class MdnsResponder : public MdnsBrowser {
 public:
  // Announces the service and from then on answers for it: its PTR, SRV and
  // TXT records and, on each interface, A records of that interface's own
  // addresses. Refused when a name or TXT entry breaks the rules above or
  // DNS's, the TXT entries together exceed 1,300 bytes, or a service of the
  // same full name is registered.
  [[nodiscard]] virtual core::Result<void> register_service(const ServiceRecord& record) = 0;

  // Says goodbye for the service and no longer answers for it; refused when
  // no service of that full name is registered.
  [[nodiscard]] virtual core::Result<void> unregister_service(std::string_view full_name) = 0;
};

}  // namespace platform::mdns
