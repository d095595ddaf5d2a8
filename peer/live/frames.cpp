/*
 * Describes the JSON shape of the cue and leadership frames in constant tables. One table serves
 * both directions, so a member added there is read and written alike, and the public functions
 * only pair a table with the generic reader or writer. The endpoint has a table of its own, which
 * the leadership table nests.
 */
#include "peer/live/frames.hpp"

#include "core/json/record_table.hpp"
#include "core/records/cue_records.hpp"

namespace peer::live {
namespace {

using core::json::Annotations;
using core::json::RecordReader;
using core::json::Value;
namespace json = core::json;

// The address travels as one string. Text that parse_seed cannot take becomes a read error tied to
// the member at `index`, so the whole frame is refused and not just its address.
json::Read<SocketAddress> read_address(const RecordReader& r, std::size_t index) {
  CORE_TRY(const std::string address, r.text(index));
  const auto parsed = parse_seed(address);
  if (!parsed) return core::unexpected(r.error(index, "an IPv4 socket address"));
  return *parsed;
}

Value address_to_value(const SocketAddress& address) { return seed_text(address); }

// The 3 covers all three members, so none may be left off an endpoint's array form; the frames
// below have 1 there and need only the protocol number.
constexpr auto endpoint_table = json::record_table<Endpoint>(
    "Endpoint", json::Unknown::refuse, 3, json::member("id", &Endpoint::id), json::member("name", &Endpoint::name),
    json::custom("address", &Endpoint::address, read_address, address_to_value));

json::Read<Endpoint> read_endpoint(const Value& value, const Annotations* notes) {
  return json::read_record(endpoint_table, value, notes);
}

Value endpoint_to_value(const Endpoint& endpoint) { return json::record_to_value(endpoint_table, endpoint); }

void write_endpoint(std::string& out, const Endpoint& endpoint) {
  json::append_record_text(endpoint_table, out, endpoint);
}

// A frame's later members may be left off the array form.
constexpr auto cue_table = json::record_table<CueOwnershipFrame>(
    "Extension", json::Unknown::refuse, 1, json::member("cue_ownership", &CueOwnershipFrame::cue_ownership),
    json::nested("ownership", &CueOwnershipFrame::ownership, core::records::read_ownership,
                 core::records::ownership_to_value)
        .text_by(core::records::append_ownership_text));

// Nothing in the table ties endpoint to leadership: a frame with an endpoint and no leadership
// still reads, so a caller that needs the pair has to check for it.
constexpr auto leadership_table = json::record_table<LeadershipFrame>(
    "Extension", json::Unknown::refuse, 1, json::member("show_leadership", &LeadershipFrame::show_leadership),
    json::nested("leadership", &LeadershipFrame::leadership, core::following::leader_stamp_from_value,
                 core::following::leader_to_value)
        .text_by(core::following::append_leader_text),
    json::nested("endpoint", &LeadershipFrame::endpoint, read_endpoint, endpoint_to_value).text_by(write_endpoint));

}  // namespace

void write_cue_frame(std::string& out, const CueOwnershipFrame& frame) {
  json::append_record_text(cue_table, out, frame);
}

// The protocol number is read but not compared with `protocol`; the cue step does that in its
// apply, which lets it report an unknown protocol instead of treating the frame as unreadable.
core::json::Read<CueOwnershipFrame> read_cue_frame(const Value& value, const Annotations* notes) {
  return json::read_record(cue_table, value, notes);
}

void write_leadership_frame(std::string& out, const LeadershipFrame& frame) {
  json::append_record_text(leadership_table, out, frame);
}

core::json::Read<LeadershipFrame> read_leadership_frame(const Value& value, const Annotations* notes) {
  return json::read_record(leadership_table, value, notes);
}

}  // namespace peer::live
