/*
 * Writes beacons as compact JSON and turns received datagrams into announcements. A datagram must
 * pass the sender's address test, the strict record reader and then the band rules; failing any of
 * them gives none, without a reason. The announced address joins the packet's sender with the port
 * from its contents, so a beacon never names a host itself.
 */
#include "peer/discovery/beacon.hpp"

#include "core/json/object_text.hpp"
#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/text/uuid.hpp"

namespace peer {
namespace {

// The enumerators serve as indexes into beacon_names, so the two lists must keep the same order.
enum Member : std::size_t { version, id, group, port };
constexpr std::array<std::string_view, 4> beacon_names{"version", "id", "group", "port"};
constexpr core::json::RecordShape beacon_shape{"Beacon", beacon_names, core::json::Unknown::refuse,
                                               beacon_names.size()};

core::json::Read<Beacon> beacon_from_value(const core::json::Value& value, const core::json::Annotations* notes) {
  CORE_TRY(const auto r, core::json::RecordReader::open(value, beacon_shape, notes));
  Beacon beacon;
  // The upper limit makes the narrowing below lossless: a version of 256 is a read error instead
  // of turning into 0.
  CORE_TRY(const auto v, r.unsigned_number(version, UINT8_MAX));
  beacon.version = static_cast<std::uint8_t>(v);
  CORE_TRY(beacon.id, r.text(id));
  CORE_TRY(beacon.group, r.text(group));
  CORE_TRY(const auto p, r.unsigned_number(port, UINT16_MAX));
  beacon.port = static_cast<std::uint16_t>(p);
  return beacon;
}

}  // namespace

std::string beacon_text(const Beacon& beacon) {
  std::string out;
  core::json::ObjectText o(out);
  o.number("version", beacon.version);
  o.text("id", beacon.id);
  o.text("group", beacon.group);
  o.number("port", beacon.port);
  o.close();
  return out;
}

std::optional<Beacon> read_beacon(std::string_view datagram) {
  auto document = core::json::read_document(datagram, max_beacon_bytes);
  if (!document) return std::nullopt;
  auto beacon = beacon_from_value(document->value, &document->notes);
  if (!beacon) return std::nullopt;
  return std::move(beacon).value();
}

std::optional<Announcement> accept_beacon(const std::array<std::uint8_t, 4>& sender, std::string_view datagram,
                                          std::string_view own_id, std::string_view group) {
  // Tested before parsing, so a datagram from outside the local network costs no JSON work.
  if (!is_private_address(sender)) return std::nullopt;
  auto beacon = read_beacon(datagram);
  // A broadcast can come back to the device that sent it, which the `own_id` comparison filters
  // out.
  if (!beacon || beacon->version != 1 || beacon->id == own_id || !core::text::is_uuid_text(beacon->id) ||
      beacon->group != group || beacon->port < least_seed_port)
    return std::nullopt;
  return Announcement{std::move(beacon->id), Seed{sender, beacon->port}};
}

}  // namespace peer
