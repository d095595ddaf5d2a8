#pragma once
// The DNS-SD responder's side as a protocol without I/O: the services it
// holds, when they are announced, the answer to each query and the goodbye
// that withdraws them. Time comes in as monotonic milliseconds; the
// addresses of the interface a message goes out of come in with each call,
// so each interface hears only its own A records.
//
// Announcements: three rounds per service, at once, 1 s and 3 s after it was
// added (again after `reannounce`). Records live 120 s (SRV, A) and 4,500 s
// (PTR, TXT); goodbyes carry TTL 0. Probing and conflict handling are left
// out: the names a band's devices register carry their own ids.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.hpp"
#include "core/text/ipv4.hpp"
#include "platform/mdns/dns_message.hpp"
#include "platform/mdns/responder.hpp"

namespace platform::mdns {

// The rules of responder.hpp's `register_service`, without the one on
// names already registered.
[[nodiscard]] core::Result<void> check_service_record(const ServiceRecord& record);

// The announcement of `services` for an interface with `addresses`; with
// `goodbye` the same records with TTL 0.
[[nodiscard]] std::vector<std::uint8_t> build_announcement(std::span<const ServiceRecord> services,
                                                           std::span<const core::text::Ipv4> addresses, bool goodbye);

struct Reply {
  std::vector<std::uint8_t> bytes;
  bool unicast = false;  // to the asker's address, not the group
};

class ServiceResponder {
 public:
  [[nodiscard]] core::Result<void> add(ServiceRecord record, std::uint64_t now_ms);
  // The record taken out, for its goodbye; none when no service has the name.
  [[nodiscard]] std::optional<ServiceRecord> remove(std::string_view full_name);
  // Whether a service still held names `host`, so that its A records stay.
  [[nodiscard]] bool host_in_use(std::string_view host) const;
  [[nodiscard]] std::vector<ServiceRecord> services() const;

  // When the next announcement round is due; UINT64_MAX when none is.
  [[nodiscard]] std::uint64_t next_announcement_ms() const;
  // The services due now, their next round scheduled.
  [[nodiscard]] std::vector<ServiceRecord> take_announcements(std::uint64_t now_ms);
  // Announces every service again, as when the interfaces changed.
  void reannounce(std::uint64_t now_ms);

  // The answer to one datagram that came in on an interface with
  // `addresses`; none when it is no query or asks nothing of ours. A query
  // from a port other than 5353 (`legacy`) is answered by unicast with its
  // id and questions and short lifetimes (RFC 6762, section 6.7), one with
  // the QU bit by unicast.
  [[nodiscard]] std::optional<Reply> answer(std::span<const std::uint8_t> bytes,
                                            std::span<const core::text::Ipv4> addresses, bool legacy) const;

 private:
  struct Held {
    ServiceRecord record;
    std::uint64_t next_ms = 0;
    int rounds_left = 0;
  };
  std::map<std::string, Held> held_;  // by lower-case full name
};

}  // namespace platform::mdns
