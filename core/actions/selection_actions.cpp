#include "core/actions/selection_actions.hpp"

#include <algorithm>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/actions/messages.hpp"
#include "core/actions/state_reply.hpp"
#include "core/actions/title_link.hpp"
#include "core/actions/whole_number.hpp"
#include "core/library/collect_events.hpp"
#include "core/following/preset_navigation.hpp"
#include "core/library/library_lists.hpp"
#include "core/library/pending_update.hpp"
#include "core/scoping/messages.hpp"
#include "core/show/current_song.hpp"
#include "core/show/set_display.hpp"
#include "core/show/song_lookup.hpp"

namespace core::actions {
namespace {

json::Value selection_reply(json::Value state, const std::optional<std::string>& warning) {
  return json::Value{{"state", std::move(state)}, {"warning", json::text_or_null(warning)}};
}

void remember_event(live::LiveLibrary& live, live::SelectionEvent event) {
  live.events.push_back(std::move(event));
  if (live.events.size() > live::max_selection_events) live.events.pop_front();
}

// What a new choice changes beside the document, which its reply's view
// shows: made before the save is sure, so that the view is built while the
// file is written, and put back when the save fails.
struct ChoiceFields {
  std::optional<std::size_t> preset_cursor;
  live::PresetSends preset_sends;
  std::deque<live::SelectionEvent> events;
  std::uint64_t selection_counter = 0;
};

ChoiceFields choice_fields(const live::LiveLibrary& live) {
  return {live.preset_cursor, live.preset_sends, live.events, live.selection_counter};
}

void put_back(live::LiveLibrary& live, ChoiceFields fields) {
  live.preset_cursor = fields.preset_cursor;
  live.preset_sends = std::move(fields.preset_sends);
  live.events = std::move(fields.events);
  live.selection_counter = fields.selection_counter;
}

}  // namespace

live::ActionResult select_song(live::ActionCall& call, std::string_view id, std::optional<std::uint64_t> index) {
  const std::uint64_t now = live::unix_time_now(call.inputs.platform);
  const library::Data& document = call.document();
  const auto song = live::find_song(call.live, id);
  if (!song) return fail(scoping::messages::song_missing_or_conflict);

  bool same_choice = document.current == id;
  if (index) {
    const auto list = song_position(call, now);
    if (*index >= list.size() || list[*index] != id) return fail(messages::song_position_changed);
    same_choice = same_choice && show::current_song_index(document, list) == index;
  }
  if (same_choice) {
    live::saturating_increment(call.live.position_sequence);
    live::saturating_increment(call.live.selection_counter);
    return selection_reply(state_view(call.live, call.inputs, now), std::nullopt);
  }

  CORE_TRY(auto pending, library::begin_update(call.live.library, [&](library::Data& changed) -> Result<void> {
             changed.current = std::string(id);
             changed.current_index = index;
             return ok();
           }));
  ChoiceFields before = choice_fields(call.live);
  live::saturating_increment(call.live.selection_counter);
  live::clear_preset_navigation(call.live);
  live::SelectionEvent event{text::random_uuid_text(call.inputs.platform), song->id, song->title};
  remember_event(call.live, event);
  json::Value state;
  if (auto saved = pending.finish([&]() -> Result<void> {
        state = state_view(call.live, call.inputs, now);
        return ok();
      });
      !saved.ok()) {
    put_back(call.live, std::move(before));
    return unexpected(saved.take_error());
  }
  // The title leaves the program: only once the choice is on disk.
  const auto warning = send_title_link(call.live.title_link, call.inputs.title_sender, event);
  return selection_reply(std::move(state), warning);
}

namespace {

// Only the integers 1 and -1; 1.0 is a float and does not count.
std::optional<int> step_direction(const json::Value* member) {
  return member != nullptr ? following::direction_from_value(*member) : std::nullopt;
}

// The position a step lands on, wrapping at both ends. A stored index may
// lie past the end of the list, so it is reduced before the step.
std::size_t step_target(std::optional<std::uint64_t> at, int direction, std::size_t length) {
  if (!at) return direction == 1 ? 0 : length - 1;
  const std::size_t from = *at % length;
  return direction == 1 ? (from + 1) % length : (from + length - 1) % length;
}

// The songs of the set list `id` as the show would step through them now.
// `active_setlist` shows a list whose display fails as an empty one; a
// choice must report that failure instead.
Result<std::vector<std::string>> chosen_set_songs(const library::Data& document, const std::string& id,
                                                  std::uint64_t now) {
  auto shown = show::active_setlist(document, now);
  const auto found = std::find_if(shown.begin(), shown.end(), [&](const records::Setlist& s) { return s.id == id; });
  if (found == shown.end()) return fail(messages::setlist_missing_or_conflict);
  const auto setlists = library::all_setlists(document);
  const auto stored =
      std::find_if(setlists.begin(), setlists.end(), [&](const records::Setlist& s) { return s.id == id; });
  if (stored != setlists.end())
    CORE_CHECK(
        show::setlist_display(*stored, library::all_songs(document), setlists, library::collect_events(document), now));
  return std::move(found->songs);
}

}  // namespace

live::ActionResult song_select(live::ActionCall& call) {
  std::optional<std::uint64_t> index;
  if (const json::Value* given = live::optional_member(call.body, "index")) {
    index = whole_number(*given);
    if (!index) return fail(messages::song_position_invalid);
  }
  const json::Value* id = live::body_member(call.body, "id");
  if (id == nullptr || !id->is_string()) return fail(messages::song_id_missing);
  return select_song(call, id->get_ref<const std::string&>(), index);
}

live::ActionResult song_step(live::ActionCall& call) {
  const auto direction = step_direction(live::body_member(call.body, "direction"));
  if (!direction) return fail(messages::song_step_invalid);
  const auto list = song_position(call, live::unix_time_now(call.inputs.platform));
  if (list.empty()) return fail(messages::list_empty);
  const std::size_t target = step_target(show::current_song_index(call.document(), list), *direction, list.size());
  return select_song(call, list[target], target);
}

live::ActionResult set_select(live::ActionCall& call) {
  const json::Value* member = live::body_member(call.body, "id");
  if (member == nullptr || !member->is_string()) return fail(messages::setlist_missing);
  const std::string& id = member->get_ref<const std::string&>();
  const std::uint64_t now = live::unix_time_now(call.inputs.platform);

  // None when the choice is cleared: then the current song stays.
  std::optional<std::vector<std::string>> songs;
  if (!id.empty()) {
    CORE_TRY(songs, chosen_set_songs(call.document(), id, now));
  }
  CORE_CHECK(library::update_library(call.live.library, [&](library::Data& changed) -> Result<void> {
    changed.active_set = id.empty() ? std::nullopt : std::optional<std::string>(id);
    changed.current_index.reset();
    if (songs && changed.current && std::find(songs->begin(), songs->end(), *changed.current) == songs->end())
      changed.current.reset();
    return ok();
  }));
  clear_preset_navigation(call.live);
  return state_view(call.live, call.inputs, now);
}

}  // namespace core::actions
