/*
 * Holds the validity rule and the ordering of leader stamps, and carries them to and from JSON.
 * Reading, the JSON value and the text all go through one member table, so the forms cannot drift
 * apart. Reading does not apply the validity rule, so callers check a stamp before trusting its
 * order.
 */
#include "core/following/leader_stamp.hpp"

#include <tuple>

#include "core/json/record_table.hpp"
#include "core/text/uuid.hpp"

namespace core::following {
namespace {

constexpr auto leader_table = json::record_table<Leader>(
    "Leader", json::Unknown::refuse, 5, json::member("version", &Leader::version),
    json::member("leader", &Leader::leader), json::member("milliseconds", &Leader::milliseconds),
    json::member("counter", &Leader::counter), json::member("choice", &Leader::choice));

}  // namespace

bool valid_leader_stamp(const Leader& stamp) {
  return stamp.version == 1 && text::is_uuid_text(stamp.leader) && text::is_uuid_text(stamp.choice) &&
         stamp.milliseconds >= 1 && stamp.milliseconds <= max_stamp_milliseconds;
}

// The first member that differs decides: 1000 with counter 2 beats 1000 with counter 1 whatever
// the choice texts are.
bool newer_stamp(const Leader& a, const Leader& b) {
  // std::string compares its bytes as unsigned char, and a text that another
  // begins with is the smaller one.
  return std::tie(a.milliseconds, a.counter, a.choice, a.leader) >
         std::tie(b.milliseconds, b.counter, b.choice, b.leader);
}

json::Read<Leader> leader_stamp_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(leader_table, value, notes);
}

json::Value leader_to_value(const Leader& stamp) { return json::record_to_value(leader_table, stamp); }

void append_leader_text(std::string& out, const Leader& stamp) { json::append_record_text(leader_table, out, stamp); }

}  // namespace core::following
