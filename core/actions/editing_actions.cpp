/*
 * Handles the requests that save or delete a single song, set list or preset, and the switch for
 * the title link. The item handlers share one path: read the record from the body, check it, read
 * the heads the client worked from, and pass key, value and heads to save_item. Checks run against
 * the live document before anything is saved. Where a change can disturb the place in the show, a
 * callback given to save_item adjusts the copy in the same save. link_set stores a setting instead
 * of an item and so updates the library directly.
 */
#include "core/actions/editing_actions.hpp"

#include <algorithm>
#include <optional>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>

#include "core/actions/item_save.hpp"
#include "core/actions/messages.hpp"
#include "core/actions/request_readers.hpp"
#include "core/actions/run_action.hpp"
#include "core/actions/title_link.hpp"
#include "core/json/equal.hpp"
#include "core/json/record.hpp"
#include "core/library/library_lists.hpp"
#include "core/library/messages.hpp"
#include "core/presets/messages.hpp"
#include "core/records/messages.hpp"
#include "core/records/song_check.hpp"
#include "core/presets/preset_check.hpp"
#include "core/presets/preset_links.hpp"
#include "core/scoping/messages.hpp"
#include "core/show/set_display.hpp"
#include "core/smartlists/messages.hpp"
#include "core/smartlists/setlist_check.hpp"
#include "core/library/store_items.hpp"
#include "core/text/uuid.hpp"

namespace core::actions {
namespace {

constexpr std::string_view preset_key_prefix = "preset:";

// The body member `key` as a text; none when it is missing or no text.
using json::text_member;

// The body member `key` read by `read(value, notes)`; none when it is
// missing or does not read.
template <class Reader>
auto read_member(const live::ActionCall& call, std::string_view key, Reader read)
    -> std::optional<std::decay_t<decltype(read(call.body, call.notes).value())>> {
  // A missing member and one that does not read both give none, so callers answer one message for
  // the two cases.
  const json::Value* member = live::body_member(call.body, key);
  if (member == nullptr) return std::nullopt;
  auto record = read(*member, call.notes);
  if (!record) return std::nullopt;
  return std::move(record).value();
}

// Takes the records by value so that the match can be moved out; the result owns its data and does
// not point into the document.
template <class Record>
std::optional<Record> find_by_id(std::vector<Record> records, std::string_view id) {
  const auto it = std::find_if(records.begin(), records.end(), [&](const Record& r) { return r.id == id; });
  if (it == records.end()) return std::nullopt;
  return std::move(*it);
}

// An empty list of ids passes, and an id named twice passes if its record exists. Each id is
// searched for in the whole list, so the cost is ids times records.
template <class Record>
bool all_named(const std::vector<std::string>& ids, const std::vector<Record>& records) {
  return std::all_of(ids.begin(), ids.end(), [&](const std::string& id) {
    return std::any_of(records.begin(), records.end(), [&](const Record& r) { return r.id == id; });
  });
}

// True when the set list's stored version holds another song list, so that
// a position in the show no longer names the same song.
bool songs_changed(const library::Data& document, const records::Setlist& setlist) {
  const std::string key = std::string(records::setlist_key_prefix) + setlist.id;
  const json::Value* stored = presets::single_current_value(library::StoreItems(document.store), key);
  // Without a single current version there is nothing to compare with, so the list counts as
  // unchanged and the position stays.
  if (stored == nullptr) return false;
  const json::Value* songs = live::body_member(*stored, "songs");
  // Only the songs are compared: a new name for the set list gives false, while A, B becoming A,
  // B, C gives true. A stored record without `songs` is compared as an empty value.
  return !json::same_value(songs != nullptr ? *songs : json::Value(), json::Value(setlist.songs));
}

}  // namespace

// The whole song comes from the body, and its store key is derived from that same record.
// song_presets ends here too, so a change to these checks affects both.
live::ActionResult song_edit(live::ActionCall& call) {
  auto song = read_member(call, "song", records::song_from_value);
  if (!song) return fail(records::messages::song_data_invalid);
  CORE_CHECK(records::validate_song(*song));
  CORE_TRY(const auto heads, read_heads(call.body));
  return save_item(call, records::song_item_key(*song), records::song_to_value(*song), heads);
}

// Changes only the song's preset list, then lets `song/edit` store the song,
// so that both paths check and answer alike.
live::ActionResult song_presets(live::ActionCall& call) {
  const std::string* id = text_member(call.body, "id");
  if (id == nullptr) return fail(messages::song_id_missing);
  // Starts from the stored song, so the body can change nothing but the presets.
  auto song = find_by_id(library::all_songs(call.document()), *id);
  if (!song) return fail(scoping::messages::song_missing_or_conflict);
  auto presets = read_member(call, "presets", [](const json::Value& value, const json::Annotations* notes) {
    return json::texts_from_value(value, notes, "presets");
  });
  if (!presets) return fail(messages::preset_choice_invalid);
  song->presets = std::move(*presets);
  CORE_CHECK(records::validate_song(*song));
  // Each chosen preset must be among the document's presets; an empty choice passes and clears the
  // list.
  if (!all_named(song->presets, all_presets(call.document())))
    return fail(presets::messages::preset_missing_or_conflict);
  const json::Value* heads = live::body_member(call.body, "heads");
  // The heads go on unread, and missing ones become an empty value, so that read_heads in
  // song_edit is the one place that judges them.
  json::Value edit = {{"song", records::song_to_value(*song)}, {"heads", heads != nullptr ? *heads : json::Value()}};
  return run_action(call.live, "song/edit", std::move(edit), call.inputs);
}

// Saves a set list whose songs are all known, and drops the current index when the active list
// gets other songs.
live::ActionResult set_save(live::ActionCall& call) {
  auto setlist = read_member(call, "set", records::setlist_from_value);
  if (!setlist) return fail(smartlists::messages::setlist_data_invalid);
  // Run only for its verdict: the resulting spec is not used, and a failure is answered before the
  // songs are looked up.
  CORE_CHECK(smartlists::spec_of_setlist(*setlist));
  if (!all_named(setlist->songs, library::all_songs(call.document())))
    return fail(messages::a_song_missing_or_conflict);
  CORE_TRY(const auto heads, read_heads(call.body));
  // The live document is still the one before the change.
  const bool moves_position = call.document().active_set == setlist->id && songs_changed(call.document(), *setlist);
  const std::string key = std::string(records::setlist_key_prefix) + setlist->id;
  // The callback works on the copy being saved, so the new list and the cleared index belong to
  // one change.
  return save_item(call, key, records::setlist_to_value(*setlist), heads, [&](library::Data& copy) {
    if (moves_position) copy.current_index.reset();
  });
}

live::ActionResult set_delete(live::ActionCall& call) {
  const std::string* id = text_member(call.body, "id");
  if (id == nullptr) return fail(messages::setlist_missing);
  // The id must be among the set lists that active_setlist gives for the present time; otherwise
  // the request ends before the heads are read.
  if (!find_by_id(show::active_setlist(call.document(), live::unix_time_now(call.inputs.platform)), *id))
    return fail(messages::setlist_missing_or_conflict);
  CORE_TRY(const auto heads, read_heads(call.body));
  // Passing no value makes this save a deletion.
  return save_item(call, std::string(records::setlist_key_prefix) + *id, std::nullopt, heads, [&](library::Data& copy) {
    // Deleting a set list that is not active leaves the place in the show alone. For the active
    // one the index goes too, as it counts within that list.
    if (copy.active_set != *id) return;
    copy.active_set.reset();
    copy.current_index.reset();
  });
}

// Checks the preset by itself first, then against the stored presets it is paired with, and its id
// last, before the store key is built from it.
live::ActionResult preset_save(live::ActionCall& call) {
  auto preset = read_member(call, "preset", presets::preset_from_value);
  if (!preset) return fail(library::messages::preset_data_invalid);
  CORE_CHECK(presets::validate_preset(*preset));
  CORE_CHECK(presets::check_paired_preset(library::StoreItems(call.document().store), *preset));
  if (!text::is_uuid_text(preset->id)) return fail(messages::preset_id_invalid);
  CORE_TRY(const auto heads, read_heads(call.body));
  return save_item(call, std::string(preset_key_prefix) + preset->id, presets::preset_to_value(*preset), heads);
}

// The switch is saved first; the title of the current song goes out only
// once the switch is on disk, and a failed send is a warning, not a failure.
live::ActionResult link_set(live::ActionCall& call) {
  const json::Value* enabled = live::body_member(call.body, "enabled");
  // The pointer is null for anything but a boolean, so the text "true" or the number 1 is refused.
  const bool* on = enabled != nullptr ? enabled->get_ptr<const bool*>() : nullptr;
  if (on == nullptr) return fail(messages::plugin_state_invalid);
  CORE_CHECK(library::update_library(call.live.library, [&](library::Data& copy) -> Result<void> {
    copy.local_title_link = *on;
    return ok();
  }));
  // Follows the save, because a failed save returns above and must leave the running switch as it
  // was.
  call.live.title_link.enabled = *on;
  json::Value warning;
  const auto& current = call.document().current;
  // Switching off sends nothing, and neither does switching on without a current song.
  if (*on && current) {
    // The current id may name a song that is not in the list of songs; then there is no title to
    // send and no warning.
    if (const auto song = find_by_id(library::all_songs(call.document()), *current)) {
      auto sent = send_title_snapshot(call.live.title_link, call.inputs.title_sender, call.inputs.platform, *song);
      if (sent) warning = std::move(*sent);
    }
  }
  // `warning` is always a member of the reply and stays an empty value unless the send reported
  // something.
  return json::Value{{"state", state_view(call)}, {"warning", std::move(warning)}};
}

}  // namespace core::actions
