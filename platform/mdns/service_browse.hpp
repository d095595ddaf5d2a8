#pragma once
// The DNS-SD browse of one service type as a protocol without I/O: it says
// which query to send and when, reads the records of each response and gives
// the browse events they cause. Time comes in as monotonic milliseconds.
//
//   (unknown) --PTR--> seen --SRV + address--> resolved --change--> resolved
//   (a change: of port, target, addresses or TXT entries)
//        seen / resolved --goodbye or expiry of its PTR--> (removed)
//
// Names compare without regard to ASCII case, as DNS names do; events carry
// them as the responder wrote them.

#include <cstdint>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/mdns/browser.hpp"
#include "platform/mdns/dns_message.hpp"

namespace platform::mdns {

class ServiceBrowse {
 public:
  // `service_type` is dotted with the final dot, e.g. "_apple-midi._udp.local.".
  ServiceBrowse(std::string service_type, std::uint64_t now_ms);

  // When the next query is due; due at once after construction.
  [[nodiscard]] std::uint64_t next_query_ms() const { return next_query_ms_; }
  // The query to send now: the service type, and the instances and hosts
  // still unresolved. Schedules the next one, each interval twice the last
  // from 1 s up to 60 s.
  [[nodiscard]] std::vector<std::uint8_t> take_query(std::uint64_t now_ms);

  // The events that one received datagram causes; bytes that are no
  // response change nothing.
  [[nodiscard]] std::vector<BrowseEvent> on_datagram(std::span<const std::uint8_t> bytes, std::uint64_t now_ms);
  // Records whose time ran out, with the events that causes.
  [[nodiscard]] std::vector<BrowseEvent> expire(std::uint64_t now_ms);

 private:
  struct Instance {
    std::string name;  // as the responder wrote it
    std::uint64_t expires_ms = 0;
    std::optional<ServiceResolved> reported;  // the last resolution told
  };
  struct Srv {
    SrvData data;
    std::uint64_t expires_ms = 0;
  };
  struct Txt {
    TxtData data;
    std::uint64_t expires_ms = 0;
  };
  using Addresses = std::map<IpAddress, std::uint64_t>;  // address -> when it expires

  void read_pointer(const Record& record, std::uint64_t now_ms, std::vector<BrowseEvent>& out);
  void read_service(const Record& record, std::uint64_t now_ms);
  void read_text(const Record& record, std::uint64_t now_ms);
  void read_address(const Record& record, std::uint64_t now_ms, std::set<std::string>& flushed);
  [[nodiscard]] std::optional<ServiceResolved> resolution(const std::string& key, const Instance& instance) const;
  void report_changes(std::vector<BrowseEvent>& out);

  std::string type_;
  std::string type_key_;
  std::map<std::string, Instance> instances_;  // by lower-case name
  std::map<std::string, Srv> services_;        // SRV records of this type's instances, by lower-case name
  std::map<std::string, Txt> texts_;           // their TXT records, likewise
  std::map<std::string, Addresses> hosts_;     // by lower-case host name
  std::uint64_t next_query_ms_ = 0;
  std::uint64_t interval_ms_ = 1000;
};

}  // namespace platform::mdns
