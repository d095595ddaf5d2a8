#include "core/records/setlist.hpp"

#include <array>
#include <string_view>

namespace core::records {
namespace {

constexpr std::uint64_t u16_most = UINT16_MAX;

namespace set_member {
enum : std::size_t { id, name, songs, breaks, timing, source_id, source_fields };
constexpr std::array<std::string_view, 7> names = {"id", "name", "songs", "breaks", "timing", "source_id",
                                                   "source_fields"};
constexpr json::RecordShape shape{"Setlist", names, json::Unknown::refuse, 3};
}  // namespace set_member

namespace break_member {
enum : std::size_t { before_index, kind, name, duration_seconds, exclude_duration, source_id, source_fields };
constexpr std::array<std::string_view, 7> names = {"before_index",     "kind",      "name",         "duration_seconds",
                                                   "exclude_duration", "source_id", "source_fields"};
constexpr json::RecordShape shape{"SetBreak", names, json::Unknown::refuse, 4};
}  // namespace break_member

namespace timing_member {
enum : std::size_t { between_songs, between_linked, default_song, linked, completed };
constexpr std::array<std::string_view, 5> names = {"between_songs", "between_linked", "default_song", "linked",
                                                   "completed"};
constexpr json::RecordShape shape{"Timing", names, json::Unknown::refuse, 0};
}  // namespace timing_member

json::Read<std::uint16_t> u16(const json::RecordReader& r, std::size_t index,
                              std::optional<std::uint64_t> missing = {}) {
  CORE_TRY(const auto n, r.unsigned_number(index, u16_most, missing));
  return static_cast<std::uint16_t>(n);
}

json::Read<std::vector<std::uint64_t>> positions(const json::RecordReader& r, std::size_t index) {
  return json::list_member<std::uint64_t>(r, index, [&](const json::Value& item) -> json::Read<std::uint64_t> {
    if (json::number_kind(item) != json::NumberKind::unsigned_integer)
      return unexpected(r.type_error(index, "an array of unsigned integers"));
    return item.is_number_unsigned() ? item.get_ref<const std::uint64_t&>()
                                     : static_cast<std::uint64_t>(item.get_ref<const std::int64_t&>());
  });
}

json::Read<SetBreak> set_break_from_value(const json::Value& value, const json::Annotations* notes) {
  using namespace break_member;
  CORE_TRY(const auto r, json::RecordReader::open(value, shape, notes));
  SetBreak b;
  CORE_TRY(b.before_index, r.unsigned_number(before_index));
  CORE_TRY(b.kind, r.text(kind));
  CORE_TRY(b.name, r.text(name));
  CORE_TRY(b.duration_seconds, u16(r, duration_seconds));
  CORE_TRY(b.exclude_duration, r.flag(exclude_duration, false));
  CORE_TRY(b.source_id, r.optional_text(source_id));
  CORE_TRY(b.source_fields, source_fields_member(r, source_fields));
  return b;
}

json::Read<Timing> timing_from_value(const json::Value& value, const json::Annotations* notes) {
  using namespace timing_member;
  CORE_TRY(const auto r, json::RecordReader::open(value, shape, notes));
  Timing t;
  CORE_TRY(t.between_songs, u16(r, between_songs, 0));
  CORE_TRY(t.between_linked, u16(r, between_linked, 0));
  CORE_TRY(t.default_song, u16(r, default_song, 0));
  CORE_TRY(t.linked, positions(r, linked));
  CORE_TRY(t.completed, positions(r, completed));
  return t;
}

json::Read<Timing> timing_member_of(const json::RecordReader& r) {
  const json::Value* v = r.member(set_member::timing);
  if (v == nullptr) return Timing{};
  return timing_from_value(*v, r.notes());
}

json::Value set_break_to_value(const SetBreak& b) {
  json::Value out = json::Value::object();
  out["before_index"] = b.before_index;
  out["kind"] = b.kind;
  out["name"] = b.name;
  out["duration_seconds"] = b.duration_seconds;
  out["exclude_duration"] = b.exclude_duration;
  out["source_id"] = source_id_to_value(b.source_id);
  out["source_fields"] = source_fields_to_value(b.source_fields);
  return out;
}

json::Value timing_to_value(const Timing& t) {
  json::Value out = json::Value::object();
  out["between_songs"] = t.between_songs;
  out["between_linked"] = t.between_linked;
  out["default_song"] = t.default_song;
  out["linked"] = t.linked;
  out["completed"] = t.completed;
  return out;
}

}  // namespace

json::Read<Setlist> setlist_from_value(const json::Value& value, const json::Annotations* notes) {
  using namespace set_member;
  CORE_TRY(const auto r, json::RecordReader::open(value, shape, notes));
  Setlist s;
  CORE_TRY(s.id, r.text(id));
  CORE_TRY(s.name, r.text(name));
  CORE_TRY(const auto* song_ids, r.required(songs));
  CORE_TRY(s.songs, json::texts_from_value(*song_ids, notes, "`songs`"));
  CORE_TRY(s.breaks, json::list_member<SetBreak>(r, breaks, [&](const json::Value& item) {
             return set_break_from_value(item, notes);
           }));
  CORE_TRY(s.timing, timing_member_of(r));
  CORE_TRY(s.source_id, r.optional_text(source_id));
  CORE_TRY(s.source_fields, source_fields_member(r, source_fields));
  return s;
}

json::Value setlist_to_value(const Setlist& s) {
  json::Value out = json::Value::object();
  out["id"] = s.id;
  out["name"] = s.name;
  out["songs"] = s.songs;
  json::Value breaks = json::Value::array();
  for (const auto& b : s.breaks) breaks.push_back(set_break_to_value(b));
  out["breaks"] = std::move(breaks);
  out["timing"] = timing_to_value(s.timing);
  out["source_id"] = source_id_to_value(s.source_id);
  out["source_fields"] = source_fields_to_value(s.source_fields);
  return out;
}

}  // namespace core::records
