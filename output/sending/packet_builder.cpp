/*
 * Turns plan events into the packets of one job. For each event build_packets has add_event find
 * the route keys, look each key up in the route list, settle the address to send to and encode the
 * bytes for that route's transport. The packets gather in one list, which is sorted by time and
 * measured against the job limit at the end. A refusal at any step is passed straight up, so a
 * caller gets a full list or a message.
 */
#include "output/sending/packet_builder.hpp"

#include <algorithm>
#include <string>

#include "output/codec/midi_codec.hpp"
#include "output/codec/osc_codec.hpp"
#include "output/journal/journal_rules.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/local_address.hpp"
#include "output/routes/messages.hpp"
#include "output/routes/route_check.hpp"

namespace output {
namespace {

namespace msg = messages;
using core::presets::PlanEvent;

core::Unexpected<core::Failure> refuse(std::string message) { return core::fail(std::move(message)); }

// Explicit targets give one key, whether or not such a route exists; add_event finds that out. An
// event without a target goes to each broadcast route, and having none is a refusal rather than an
// empty result.
core::Result<std::vector<std::string>> route_keys(const RouteList& routes, const PlanEvent& e) {
  if (e.osc) return std::vector<std::string>{"osc:" + e.osc->device};
  if (const auto* named = std::get_if<core::presets::Route::Named>(&e.route.kind))
    return std::vector<std::string>{"midi:named:" + named->port};
  if (const auto* to = std::get_if<core::presets::Route::ToDestination>(&e.route.kind))
    return std::vector<std::string>{"midi:destination:" + to->destination.id};
  std::vector<std::string> keys;
  for (const auto& r : routes)
    if (r.broadcast && r.transport == "rtp_midi") keys.push_back(r.key);
  if (keys.empty()) return refuse(std::string(msg::no_broadcast_route));
  return keys;
}

struct Address {
  core::text::Ipv4 host{};
  std::uint16_t port = 0;
};

core::Result<Address> network_address(const PacketSources& sources, const Route& r) {
  Address a;
  if (r.service) {
    const auto* table = sources.sessions ? &sources.sessions->table : nullptr;
    const auto found = table ? table->find(*r.service) : rtpmidi::SessionTable::const_iterator{};
    // The null test must come first: without a running discovery `found` is a default iterator
    // that belongs to no table and must not be compared.
    if (table == nullptr || found == table->end())
      return refuse(std::string(msg::session_missing_prefix) + r.name + std::string(msg::session_missing_suffix));
    a = {found->second.host, found->second.port};
  } else if (r.host) {
    a = {*r.host, r.port};
  } else {
    return refuse(std::string(msg::route_address_missing));
  }
  // RTP-MIDI uses two neighbouring ports, the second one above the first, so 65535 would leave no
  // port for the second.
  if (a.port == 0 || (r.transport == "rtp_midi" && a.port == UINT16_MAX) || !is_local_ipv4(a.host))
    return refuse(std::string(msg::address_invalid));
  return a;
}

core::Result<Address> route_address(const PacketSources& sources, const Route& r) {
  if (r.transport != "android_midi") return network_address(sources, r);
  if (!sources.native_provider) return refuse(std::string(msg::native_midi_unavailable));
  if (!r.android) return refuse(std::string(msg::android_device_missing));
  CORE_CHECK(validate_android_target(*r.android));
  // Returned without the address check above, which would refuse port 0; the device itself travels
  // in the packet's `android` field.
  return Address{{127, 0, 0, 1}, 0};
}

// The payloads of one event on one route.
core::Result<std::vector<std::vector<std::uint8_t>>> payloads(const PlanEvent& e, const Route& r) {
  if (e.osc) {
    CORE_TRY(const auto datagram, codec::encode_osc(*e.osc));
    return std::vector<std::vector<std::uint8_t>>{{datagram.begin(), datagram.end()}};
  }
  CORE_TRY(auto messages, codec::encode_midi(e.bytes));
  // Android MIDI gets whole messages. Elsewhere one long SysEx may become several packets with the
  // same time, so their order rests on the sort keeping ties in build order.
  if (r.transport == "android_midi") return messages;
  std::vector<std::vector<std::uint8_t>> out;
  for (const auto& m : messages)
    for (auto& segment : codec::segment_sysex(m)) out.push_back(std::move(segment));
  return out;
}

core::Result<void> add_event(const PacketSources& sources, const PlanEvent& e, std::vector<journal::Packet>& out) {
  CORE_TRY(const auto keys, route_keys(sources.routes, e));
  for (const auto& key : keys) {
    const auto r =
        std::find_if(sources.routes.begin(), sources.routes.end(), [&](const Route& x) { return x.key == key; });
    if (r == sources.routes.end()) return refuse(std::string(msg::route_missing_prefix) + key);
    // The key carries just the destination's id, so a route that kept its id but changed its
    // transport would still match; it is refused here.
    if (const auto* to = std::get_if<core::presets::Route::ToDestination>(&e.route.kind);
        to && r->transport != to->destination.transport)
      return refuse(std::string(msg::destination_changed_prefix) + to->destination.name +
                    std::string(msg::destination_changed_suffix));
    CORE_TRY(const auto address, route_address(sources, *r));
    CORE_TRY(auto bytes, payloads(e, *r));
    for (auto& b : bytes)
      out.push_back({e.at_ms, r->name, r->transport, address.host, address.port, std::move(b), r->android});
  }
  return core::ok();
}

}  // namespace

core::Result<std::vector<journal::Packet>> build_packets(const PacketSources& sources,
                                                         std::span<const PlanEvent> events) {
  std::vector<journal::Packet> packets;
  for (const auto& e : events) CORE_CHECK(add_event(sources, e, packets));
  journal::sort_packets(packets);
  // The limit counts packets, not events: 400 events of one short message on three broadcast
  // routes make 1200 and are refused.
  if (packets.size() > max_job_packets) return refuse(std::string(msg::plan_too_large));
  return packets;
}

}  // namespace output
