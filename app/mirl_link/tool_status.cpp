#include "app/mirl_link/tool_status.hpp"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "mirl/setlist/views/read_views.hpp"

namespace app::mirl_link {
namespace {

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

// Reads the status text, leaving out the song members no tool reads. Keys
// of the status are at depth 1, those of a song in a song list at depth 3.
Value read_without_unread_song_members(const std::string& text) {
  std::string member;
  return Value::parse(text, [&member](int depth, Value::parse_event_t event, Value& parsed) {
    if (event != Value::parse_event_t::key) return true;
    if (depth == 1) member = parsed.get<std::string>();
    return depth != 3 || !is_song_list(member) || is_song_field(parsed.get<std::string>());
  });
}

}  // namespace

core::Result<Value> tool_status(const StatusSources& sources, StatusReaders readers) {
  CORE_TRY(const auto status, status_pieces(sources));
  // Our own canonical text: it always reads back.
  return read_without_unread_song_members(status.picked(members_for(readers)).text());
}

}  // namespace app::mirl_link
