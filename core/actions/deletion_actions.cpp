/*
 * Answers the preview request and carries out the confirmed deletion of a song. song_delete reads
 * the returned preview, builds a fresh one and goes on only when both are equal. delete_song then
 * works on a copy of the document: it takes the song out of each affected set list, commits those
 * lists and commits the song's deletion last. The place of the current song has to be worked out
 * before the change, because the old index means nothing in a shortened list.
 */
#include "core/actions/deletion_actions.hpp"

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "core/actions/delete_preview.hpp"
#include "core/actions/item_commit.hpp"
#include "core/actions/messages.hpp"
#include "core/actions/song_removal.hpp"
#include "core/actions/state_reply.hpp"
#include "core/json/record.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/show/current_song.hpp"
#include "core/smartlists/messages.hpp"
#include "core/smartlists/setlist_check.hpp"
#include "core/library/store_items.hpp"

namespace core::actions {
namespace {

constexpr std::array<std::string_view, 1> request_names{"id"};
constexpr json::RecordShape request_shape{"Request", request_names, json::Unknown::refuse, request_names.size()};

json::Read<std::string> read_request(const json::Value& body, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(body, request_shape, notes));
  return r.text(0);
}

// The preview matched, so the set list has one current version.
Result<records::Setlist> current_setlist(const library::Data& document, std::string_view key) {
  // Read from the working copy, and a null result is still refused rather than relied on not to
  // happen.
  const json::Value* value = presets::single_current_value(library::StoreItems(document.store), key);
  if (value == nullptr) return fail(smartlists::messages::setlist_data_invalid);
  auto setlist = records::setlist_from_value(*value);
  if (!setlist) return fail(smartlists::messages::setlist_data_invalid);
  return std::move(setlist).value();
}

// `current` is where the current song stood in the current song list before
// the deletion, when it was found there.
Result<void> delete_song(library::Data& copy, const Preview& confirmed, std::optional<std::uint64_t> current,
                         std::uint64_t wall_clock_ms) {
  for (const auto& [setlist_id, affected] : confirmed.sets) {
    const std::string key = std::string(records::setlist_key_prefix) + setlist_id;
    CORE_TRY(records::Setlist setlist, current_setlist(copy, key));
    // Built while the list still holds the song, since both the new index and the removal depend
    // on the old positions.
    const KeptPositions kept(setlist.songs, confirmed.id);
    // Only the active set list owns the current index; without a known old position the index is
    // cleared.
    if (copy.active_set == setlist_id) copy.current_index = current ? kept.new_position(*current) : std::nullopt;
    remove_song(setlist, kept, confirmed.id);
    // The shortened list must still pass the set list check; a refusal ends the whole deletion,
    // not just this list.
    CORE_CHECK(smartlists::spec_of_setlist(setlist));
    // Commits against the heads recorded in the preview, which belong to the version just edited.
    CORE_CHECK(commit_item(copy, key, records::setlist_to_value(setlist), affected.heads, wall_clock_ms));
  }
  // No value in place of a record marks the song as deleted.
  CORE_CHECK(commit_item(copy, std::string(records::song_key_prefix) + confirmed.id, std::nullopt, confirmed.heads,
                         wall_clock_ms));
  // Overrides the index set in the loop: when the deleted song was the current one, there is no
  // position left to keep.
  if (copy.current == confirmed.id) {
    copy.current.reset();
    copy.current_index.reset();
  }
  return ok();
}

}  // namespace

live::ActionResult song_delete_preview(live::ActionCall& call) {
  const auto id = read_request(call.body, call.notes);
  if (!id) return fail(messages::deletion_choice_invalid);
  CORE_TRY(const Preview preview, delete_preview(call.document(), *id));
  return preview_to_value(preview);
}

// Deletes exactly what the user confirmed: the body must still be the
// preview of the library as it is now.
live::ActionResult song_delete(live::ActionCall& call) {
  const auto confirmed = preview_from_value(call.body, call.notes);
  if (!confirmed) return fail(messages::check_deletion_first);
  CORE_TRY(const Preview fresh, delete_preview(call.document(), confirmed->id));
  // If the song was added to a list a second time after the preview, `occurrences` is 2 against
  // the confirmed 1 and the deletion is refused.
  if (fresh != *confirmed) return fail(messages::deletion_changed_meanwhile);

  const std::uint64_t now = live::unix_time_now(call.inputs.platform);
  // Taken from the live document before update_library changes it; afterwards the old position
  // could not be found.
  const auto current = show::current_song_index(call.document(), show::current_song_position(call.document(), now));
  const std::uint64_t wall_clock_ms = call.wall_clock_ms();
  CORE_CHECK(library::update_library(
      call.live.library, [&](library::Data& copy) { return delete_song(copy, fresh, current, wall_clock_ms); }));
  // The preset-send memory stays: only the cursor points into a song list
  // that may have changed.
  call.live.preset_cursor.reset();
  return state_view(call);
}

}  // namespace core::actions
