/*
 * Builds a small JSON object from the status pieces, holding just the members one kind of reader
 * needs, and reuses values parsed for earlier requests. tool_status picks the name list, and
 * StatusReadings::read walks it: a member still held by the same storage is copied from the cache,
 * a changed one is parsed and replaces its entry. The cache is keyed by member name alone, so all
 * kinds of reader share it.
 */
#include "app/mirl_link/tool_status.hpp"

#include <algorithm>
#include <array>

#include "mirl/setlist/views/read_views.hpp"

namespace app::mirl_link {
namespace {

using core::json::ObjectPieces;
using core::json::Value;

constexpr std::array<std::string_view, 3> position_members = {"active_set", "current", "current_index"};
constexpr std::array<std::string_view, 12> tool_members = {"active_set",
                                                           "agenda",
                                                           "agenda_configured",
                                                           "agenda_refreshed_at",
                                                           "current",
                                                           "current_index",
                                                           "identity",
                                                           "network",
                                                           "output",
                                                           "playback_songs",
                                                           "sets",
                                                           "songs"};
// The tool list plus display_songs. A member that a tool starts to read has to be added to the
// list of its reader kind, or it will be absent from the status.
constexpr std::array<std::string_view, 13> song_control_members = {
    "active_set", "agenda",        "agenda_configured", "agenda_refreshed_at",
    "current",    "current_index", "display_songs",     "identity",
    "network",    "output",        "playback_songs",    "sets",
    "songs"};

std::span<const std::string_view> members_for(StatusReaders readers) {
  switch (readers) {
    case StatusReaders::none: return {};
    case StatusReaders::position: return position_members;
    case StatusReaders::tools: return tool_members;
    case StatusReaders::song_control: return song_control_members;
  }
  return {};
}

bool is_song_list(std::string_view member) { return member == "songs" || member == "display_songs"; }

bool is_song_field(std::string_view name) {
  return std::find(mirl::setlist::song_fields.begin(), mirl::setlist::song_fields.end(), name) !=
         mirl::setlist::song_fields.end();
}

// Reads one member's text (our own canonical text: it always reads back),
// leaving out the song members no tool reads: in a song list, a song's keys
// are at depth 2.
Value read_member(const ObjectPieces& status, std::string_view member) {
  const std::string text = status.member_text(member);
  if (!is_song_list(member)) return Value::parse(text);
  // Returning false for a key drops it together with its value. In [{"a": 1, "b": {"c": 2}}] the
  // keys a and b arrive at depth 2 and are tested; c arrives at depth 3, passes, and stays or goes
  // with b.
  return Value::parse(text, [](int depth, Value::parse_event_t event, Value& parsed) {
    return event != Value::parse_event_t::key || depth != 2 || is_song_field(parsed.get<std::string>());
  });
}

}  // namespace

Value StatusReadings::read(const ObjectPieces& status, std::span<const std::string_view> names) {
  Value values = Value::object();
  // Held for the whole loop, parsing included, so a second request for a list that just changed
  // waits and then finds it parsed.
  auto readings = readings_.lock();
  for (const std::string_view name : names) {
    auto holder = status.member_holder(name);
    // A member the status lacks is left out of the result, not set to null.
    if (holder == nullptr) continue;
    // After a holder of the lock failed, the cache is neither read nor written; the answer is the
    // same but is parsed each time.
    if (readings.poisoned()) {
      values[std::string(name)] = read_member(status, name);
      continue;
    }
    auto kept = readings->find(name);
    // The new entry has a null holder, which cannot equal the non-null one checked above, so the
    // next line parses it.
    if (kept == readings->end()) kept = readings->emplace(std::string(name), Reading{}).first;
    // Comparing addresses is enough because the entry shares ownership of the old holder: while it
    // is kept, its address cannot be reused for newer text.
    if (kept->second.holder != holder) kept->second = Reading{std::move(holder), read_member(status, name)};
    values[std::string(name)] = kept->second.value;
  }
  return values;
}

core::Result<Value> tool_status(const StatusSources& sources, StatusReaders readers, StatusReadings& readings) {
  CORE_TRY(const auto status, status_pieces(sources));
  return readings.read(status, members_for(readers));
}

}  // namespace app::mirl_link
