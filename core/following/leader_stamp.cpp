#include "core/following/leader_stamp.hpp"

#include <array>
#include <string_view>
#include <tuple>

#include "core/json/object_text.hpp"
#include "core/text/uuid.hpp"

namespace core::following {
namespace {

enum Member : std::size_t { version, leader, milliseconds, counter, choice };
constexpr std::array<std::string_view, 5> leader_names{"version", "leader", "milliseconds", "counter", "choice"};
constexpr json::RecordShape leader_shape{"Leader", leader_names, json::Unknown::refuse, leader_names.size()};

}  // namespace

bool valid_leader_stamp(const Leader& stamp) {
  return stamp.version == 1 && text::is_uuid_text(stamp.leader) && text::is_uuid_text(stamp.choice) &&
         stamp.milliseconds >= 1 && stamp.milliseconds <= max_stamp_milliseconds;
}

bool newer_stamp(const Leader& a, const Leader& b) {
  // std::string compares its bytes as unsigned char, and a text that another
  // begins with is the smaller one.
  return std::tie(a.milliseconds, a.counter, a.choice, a.leader) >
         std::tie(b.milliseconds, b.counter, b.choice, b.leader);
}

json::Read<Leader> leader_stamp_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, leader_shape, notes));
  Leader stamp;
  CORE_TRY(const auto v, r.unsigned_number(version, UINT8_MAX));
  stamp.version = static_cast<std::uint8_t>(v);
  CORE_TRY(stamp.leader, r.text(leader));
  CORE_TRY(stamp.milliseconds, r.unsigned_number(milliseconds));
  CORE_TRY(const auto c, r.unsigned_number(counter, UINT32_MAX));
  stamp.counter = static_cast<std::uint32_t>(c);
  CORE_TRY(stamp.choice, r.text(choice));
  return stamp;
}

void append_leader_text(std::string& out, const Leader& stamp) {
  json::ObjectText o(out);
  o.number("version", stamp.version);
  o.text("leader", stamp.leader);
  o.number("milliseconds", stamp.milliseconds);
  o.number("counter", stamp.counter);
  o.text("choice", stamp.choice);
  o.close();
}

}  // namespace core::following
