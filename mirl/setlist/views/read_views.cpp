/*
 * Answers the assistant's read tools with small JSON views cut from the combined status object.
 * The public entry takes the clock and passes it on; the timed variant checks that songs and sets
 * are present, then picks the view by tool name and input shape. Songs, sets and appointments pass
 * through field lists, so only named members are copied. The agenda goes through a fixed chain:
 * read the times, keep what overlaps the window, sort, then cut to the maximum. Status is only
 * read, and the helpers return references or pointers into it, so it must outlive their use.
 */
#include "mirl/setlist/views/read_views.hpp"

#include <algorithm>
#include <array>
#include <chrono>

#include "core/text/date_time.hpp"
#include "mirl/setlist/views/messages.hpp"

namespace mirl::setlist {
namespace {

using core::fail;
using core::json::Value;

// These lists decide what a view reveals of a record: a member that is not named here is left out
// of the summary.
constexpr std::array<std::string_view, 4> set_fields = {"id", "name", "songs", "breaks"};
constexpr std::array<std::string_view, 8> agenda_fields = {"id",      "title",    "start",  "end",
                                                           "all_day", "location", "set_id", "cancelled"};
constexpr std::int64_t seconds_per_day = 86'400;

const Value* find_by(const Value& records, const Value& wanted) {
  if (!records.is_array()) return nullptr;
  for (const Value& record : records)
    if (member_or_null(record, "id") == wanted) return &record;
  return nullptr;
}

// A record that was not found becomes null, which differs from the empty object that pick_fields
// gives for a record with none of the fields.
Value copy_or_null(const Value* record, std::span<const std::string_view> fields) {
  return record == nullptr ? Value() : pick_fields(*record, fields);
}

Value app_status(const Value& status) {
  const Value& output = member_or_null(status, "output");
  const Value& network = member_or_null(status, "network");
  return Value{{"app", "Zezododa"},
               {"source", "app_state"},
               {"device", member_or_null(member_or_null(status, "identity"), "name")},
               {"current", member_or_null(status, "current")},
               {"active_set", member_or_null(status, "active_set")},
               {"follows_live", member_or_null(network, "following_live")},
               {"private_browse", member_or_null(network, "private_browse")},
               {"output_armed", member_or_null(output, "armed")},
               {"output_eligible", member_or_null(output, "eligible")}};
}

core::Result<Value> read_setlist(const Value& status, const Value& input) {
  const std::string* scope = core::json::text_member(input, "scope");
  // The const index operator needs the key to exist; read_views_at has already checked that
  // `songs` and `sets` are arrays.
  const Value& songs = status["songs"];
  if (scope != nullptr && *scope == "huidige_zezododa")
    return Value{{"set", copy_or_null(find_active_set(status["sets"], status), set_fields)},
                 {"songs", summarise_songs(songs)},
                 {"playback_songs", member_or_null(status, "playback_songs")},
                 {"current", member_or_null(status, "current")}};
  if (scope != nullptr && *scope == "alle_zezododaen")
    return Value{{"sets", summarise_sets(status["sets"])}, {"songs", summarise_songs(songs)}};
  if (scope != nullptr && *scope == "huidig_nummer")
    return Value{{"song", copy_or_null(find_current_song(songs, status), song_fields)},
                 {"current_index", member_or_null(status, "current_index")},
                 {"active_set", member_or_null(status, "active_set")}};
  return fail(views::messages::unknown_scope);
}

// Missing or non-text ids first, then text ids in byte order.
bool id_before(const Value& left, const Value& right) {
  const std::string* a = core::json::text_member(left, "id");
  const std::string* b = core::json::text_member(right, "id");
  // Two records without a text id count as equal, because false comes out both ways round. The
  // sort needs that consistency.
  if (a == nullptr || b == nullptr) return a == nullptr && b != nullptr;
  return *a < *b;
}

Value read_agenda(const Value& status, std::int64_t days, std::int64_t now) {
  const Value& agenda = member_or_null(status, "agenda");
  // The window runs from now to whole days of 86,400 seconds later, not to a calendar midnight: 2
  // days end at now + 172,800.
  auto pairs = appointments_in_window(&agenda, now, now + days * seconds_per_day);
  // Orders by start, then by id. The stable sort leaves full ties in agenda order, so the same
  // agenda gives the same list each time.
  std::stable_sort(pairs.begin(), pairs.end(), [](const WindowPair& left, const WindowPair& right) {
    if (left.first != right.first) return left.first < right.first;
    return id_before(*left.second, *right.second);
  });
  return Value{{"events", summarise_appointments(pairs)},
               {"refreshed_at", member_or_null(status, "agenda_refreshed_at")},
               {"configured", member_or_null(status, "agenda_configured")},
               {"note", views::messages::agenda_note}};
}

std::optional<std::int64_t> agenda_days(const Value& input) {
  if (!input.is_object() || input.size() != 1 || !input.contains("days")) return std::nullopt;
  const Value& days = input["days"];
  // Negative numbers, fractions and texts are refused here, before the unsigned read below.
  if (core::json::number_kind(days) != core::json::NumberKind::unsigned_integer) return std::nullopt;
  const auto count = days.get<std::uint64_t>();
  // The range is tested while the count is still unsigned, so a huge value cannot turn negative in
  // the cast and slip under the maximum.
  if (count < 1 || count > static_cast<std::uint64_t>(max_agenda_days)) return std::nullopt;
  return static_cast<std::int64_t>(count);
}

}  // namespace

core::Result<Value> read_views(const Value& status, std::string_view tool, const Value& input) {
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  // The clock is read once and handed over as seconds, so everything after this depends on the
  // arguments alone.
  return read_views_at(status, tool, input, now.count());
}

core::Result<Value> read_views_at(const Value& status, std::string_view tool, const Value& input, std::int64_t now) {
  // Every view needs both lists, even the status view that does not show them; the views' direct
  // indexing relies on these two checks.
  if (!status.is_object() || !member_or_null(status, "songs").is_array())
    return fail(views::messages::library_not_ready);
  if (!member_or_null(status, "sets").is_array()) return fail(views::messages::sets_not_ready);
  if (tool == "app_status" && input == Value::object()) return app_status(status);
  const bool one_member = input.is_object() && input.size() == 1;
  if (tool == "read_setlist" && one_member) return read_setlist(status, input);
  // An input without a valid day count falls through to the general refusal, the same as an
  // unknown tool.
  if (tool == "read_agenda")
    if (const auto days = agenda_days(input)) return read_agenda(status, *days, now);
  return fail(views::messages::unknown_read);
}

// The null is static so that a reference to it stays valid after the call. A null parent gives
// null again, which lets callers nest lookups.
const Value& member_or_null(const Value& value, std::string_view name) {
  static const Value null_value;
  if (!value.is_object()) return null_value;
  const auto found = value.find(name);
  return found == value.end() ? null_value : *found;
}

const Value* find_current_song(const Value& songs, const Value& status) {
  return find_by(songs, member_or_null(status, "current"));
}

const Value* find_active_set(const Value& sets, const Value& status) {
  return find_by(sets, member_or_null(status, "active_set"));
}

Value pick_fields(const Value& record, std::span<const std::string_view> fields) {
  Value summary = Value::object();
  if (!record.is_object()) return summary;
  for (const std::string_view field : fields)
    if (const auto found = record.find(field); found != record.end()) summary[std::string(field)] = *found;
  return summary;
}

Value summarise_songs(const Value& songs) {
  Value summaries = Value::array();
  if (songs.is_array())
    for (const Value& song : songs) summaries.push_back(pick_fields(song, song_fields));
  return summaries;
}

Value summarise_sets(const Value& sets) {
  Value summaries = Value::array();
  if (sets.is_array())
    for (const Value& set : sets) summaries.push_back(pick_fields(set, set_fields));
  return summaries;
}

std::optional<std::int64_t> parse_agenda_time(const Value& value) {
  const std::string* text = value.get_ptr<const std::string*>();
  if (text == nullptr) return std::nullopt;
  std::string date_time = *text;
  // Accepts a space between date and time by changing it to the "T" form before parsing:
  // "2030-05-01 20:00" becomes "2030-05-01T20:00". Only a text longer than a bare date of 10
  // characters is touched.
  if (date_time.size() > 10 && date_time[10] == ' ') date_time[10] = 'T';
  if (const auto instant = core::text::parse_date_time(date_time)) return instant->minute * 60 + instant->second;
  // A bare date counts as the start of its day: 1970-01-03 is day 2, so 2 * 86,400 = 172,800
  // seconds.
  if (const auto date = core::text::parse_calendar_date(*text))
    return core::text::days_since_epoch(*date) * seconds_per_day;
  return std::nullopt;
}

std::vector<WindowPair> appointments_in_window(const Value* agenda, std::int64_t now, std::int64_t horizon) {
  std::vector<WindowPair> pairs;
  if (agenda == nullptr || !agenda->is_array()) return pairs;
  for (const Value& appointment : *agenda) {
    const auto start = parse_agenda_time(member_or_null(appointment, "start"));
    // An appointment without a readable start cannot be placed or sorted and is dropped; one
    // without a readable end is treated as ending when it starts.
    if (!start) continue;
    const std::int64_t end = parse_agenda_time(member_or_null(appointment, "end")).value_or(*start);
    // Tests for overlap with both edges included, so an appointment already under way is kept.
    // With now = 1,000 and horizon = 87,400, one from 500 to 1,000 stays and one starting at
    // 87,401 goes. The pair keeps a pointer into the agenda, not a copy.
    if (end >= now && *start <= horizon) pairs.emplace_back(*start, &appointment);
  }
  return pairs;
}

Value summarise_appointments(std::span<const WindowPair> sorted) {
  Value summaries = Value::array();
  // Cuts from the front, so the caller must sort first for the earliest appointments to be the
  // ones kept. The minimum is needed because first() may not ask for more items than the span has.
  for (const WindowPair& pair : sorted.first(std::min(sorted.size(), max_agenda_events)))
    summaries.push_back(pick_fields(*pair.second, agenda_fields));
  return summaries;
}

}  // namespace mirl::setlist
