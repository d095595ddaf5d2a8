#include "peer/live/frames.hpp"

#include <array>

#include "core/json/object_text.hpp"
#include "core/records/cue_records.hpp"

namespace peer::live {
namespace {

using core::json::Annotations;
using core::json::RecordReader;
using core::json::RecordShape;
using core::json::Value;

constexpr std::array<std::string_view, 2> cue_names{"cue_ownership", "ownership"};
constexpr RecordShape cue_shape{"Extension", cue_names, core::json::Unknown::refuse, 1};

constexpr std::array<std::string_view, 3> leadership_names{"show_leadership", "leadership", "endpoint"};
constexpr RecordShape leadership_shape{"Extension", leadership_names, core::json::Unknown::refuse, 1};

constexpr std::array<std::string_view, 3> endpoint_names{"id", "name", "address"};
constexpr RecordShape endpoint_shape{"Endpoint", endpoint_names, core::json::Unknown::refuse, endpoint_names.size()};

core::json::Read<Endpoint> read_endpoint(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, endpoint_shape, notes));
  Endpoint endpoint;
  CORE_TRY(endpoint.id, r.text(0));
  CORE_TRY(endpoint.name, r.text(1));
  CORE_TRY(const std::string address, r.text(2));
  const auto parsed = parse_seed(address);
  if (!parsed) return core::unexpected(r.error(2, "an IPv4 socket address"));
  endpoint.address = *parsed;
  return endpoint;
}

void write_endpoint(std::string& out, const Endpoint& endpoint) {
  core::json::ObjectText o(out);
  o.text("id", endpoint.id);
  o.text("name", endpoint.name);
  o.text("address", seed_text(endpoint.address));
  o.close();
}

template <class T, class Write>
void record_or_null(std::string& out, const std::optional<T>& record, Write write) {
  if (record) write(out, *record);
  else out += "null";
}

}  // namespace

void write_cue_frame(std::string& out, const CueOwnershipFrame& frame) {
  core::json::ObjectText o(out);
  o.number("cue_ownership", frame.cue_ownership);
  record_or_null(o.member("ownership"), frame.ownership, core::records::append_ownership_text);
  o.close();
}

core::json::Read<CueOwnershipFrame> read_cue_frame(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, cue_shape, notes));
  CueOwnershipFrame frame;
  CORE_TRY(const auto number, r.unsigned_number(0, 255));
  frame.cue_ownership = static_cast<std::uint8_t>(number);
  CORE_TRY(frame.ownership, r.optional_nested<Ownership>(1, core::records::read_ownership));
  return frame;
}

void write_leadership_frame(std::string& out, const LeadershipFrame& frame) {
  core::json::ObjectText o(out);
  o.number("show_leadership", frame.show_leadership);
  record_or_null(o.member("leadership"), frame.leadership, core::following::append_leader_text);
  record_or_null(o.member("endpoint"), frame.endpoint, write_endpoint);
  o.close();
}

core::json::Read<LeadershipFrame> read_leadership_frame(const Value& value, const Annotations* notes) {
  CORE_TRY(const auto r, RecordReader::open(value, leadership_shape, notes));
  LeadershipFrame frame;
  CORE_TRY(const auto number, r.unsigned_number(0, 255));
  frame.show_leadership = static_cast<std::uint8_t>(number);
  CORE_TRY(frame.leadership, r.optional_nested<Leadership>(1, [](const Value& v, const Annotations* n) {
    return core::following::leader_stamp_from_value(v, n);
  }));
  CORE_TRY(frame.endpoint, r.optional_nested<Endpoint>(2, read_endpoint));
  return frame;
}

}  // namespace peer::live
