/*
 * Works out what deleting one song would touch and carries that answer to the client and back as
 * JSON. delete_preview finds the song's current version, then walks the stored set lists and lets
 * note_setlist add those that hold the song. preview_to_value writes the result, and
 * preview_from_value reads it when the client returns it as confirmation. Writer and reader must
 * keep the same members, or a returned preview would no longer read or compare equal to a fresh
 * one. The document is only read.
 */
#include "core/actions/delete_preview.hpp"

#include <array>
#include <utility>

#include "core/actions/messages.hpp"
#include "core/records/messages.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/library/store_items.hpp"
#include "core/scoping/messages.hpp"
#include "core/smartlists/messages.hpp"
#include "core/sync/store_reader.hpp"
#include "core/text/uuid.hpp"

namespace core::actions {
namespace {

// The order counts: preview_from_value fetches members by their index here, so `heads` is 2 and
// `sets` is 3.
constexpr std::array<std::string_view, 4> preview_names{"id", "title", "heads", "sets"};
constexpr json::RecordShape preview_shape{"Preview", preview_names, json::Unknown::refuse, preview_names.size()};
// Read by index in affected_from_value, with `occurrences` at 1.
constexpr std::array<std::string_view, 3> affected_names{"name", "occurrences", "heads"};
constexpr json::RecordShape affected_shape{"Affected", affected_names, json::Unknown::refuse, affected_names.size()};

using Sets = std::map<std::string, Affected, std::less<>>;

json::Read<Affected> affected_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, affected_shape, notes));
  Affected affected;
  CORE_TRY(affected.name, r.text(0));
  CORE_TRY(affected.occurrences, r.unsigned_number(1));
  CORE_TRY(affected.heads, r.nested<sync::RevisionIds>(2, sync::revision_ids_from_value));
  return affected;
}

json::Read<Sets> sets_from_value(const json::Value& value, const json::Annotations* notes) {
  if (!value.is_object()) return unexpected(json::value_error(value, notes, "invalid type: expected an object"));
  Sets sets;
  for (const auto& [id, member] : value.items()) {
    CORE_TRY(auto affected, affected_from_value(member, notes));
    sets.emplace(id, std::move(affected));
  }
  return sets;
}

// Records the set list when its current version holds the song. A set list
// in conflict is passed over unless one of its versions holds the song:
// then the conflict has to be settled first.
Result<void> note_setlist(Sets& sets, const sync::ItemRevisions& item, std::string_view song_id) {
  const auto heads = sync::heads(item);
  // More than one head means the set list is in conflict, so each version is looked at by itself.
  for (const auto& head : heads) {
    const json::Value* value = item.find(head)->second.value();
    // A head without a value has no song list to search.
    if (value == nullptr) continue;
    auto setlist = records::setlist_from_value(*value);
    if (!setlist) return fail(smartlists::messages::setlist_data_invalid);
    std::uint64_t count = 0;
    // A song may stand in a list several times: in A, B, A the count for A is 2.
    for (const auto& song : setlist->songs) count += song == song_id ? 1 : 0;
    if (count == 0) continue;
    // With two heads of which only the second holds the song, the first is passed over and the
    // second ends the preview here.
    if (heads.size() > 1) return fail(messages::setlist_conflict_first(setlist->name));
    // Stored under the id inside the record, from which delete_song later builds the store key
    // again.
    sets.insert_or_assign(setlist->id, Affected{setlist->name, count, heads});
  }
  return ok();
}

}  // namespace

Result<Preview> delete_preview(const library::Data& document, std::string_view id) {
  if (!text::is_uuid_text(id)) return fail(messages::song_identity_invalid);
  const std::string song_key = std::string(records::song_key_prefix) + std::string(id);
  const json::Value* value = presets::single_current_value(library::StoreItems(document.store), song_key);
  if (value == nullptr) return fail(scoping::messages::song_missing_or_conflict);
  auto song = records::song_from_value(*value);
  if (!song) return fail(records::messages::song_data_invalid);

  const auto& revisions = document.store.revisions();
  // These heads are more than display: delete_song hands them to the commit that deletes the song.
  Preview preview{std::string(id), song->title, sync::item_heads(revisions, song_key), {}};
  // Keys are sorted, so those with the set list prefix stand together: the walk starts at the
  // first and stops at the first key without it.
  for (auto it = revisions.lower_bound(records::setlist_key_prefix);
       it != revisions.end() && it->first.starts_with(records::setlist_key_prefix); ++it)
    CORE_CHECK(note_setlist(preview.sets, it->second, id));
  return preview;
}

json::Value preview_to_value(const Preview& preview) {
  json::Value sets = json::Value::object();
  for (const auto& [id, affected] : preview.sets)
    sets[id] = json::Value{
        {"heads", json::Value(affected.heads)}, {"name", affected.name}, {"occurrences", affected.occurrences}};
  return json::Value{
      {"heads", json::Value(preview.heads)}, {"id", preview.id}, {"sets", std::move(sets)}, {"title", preview.title}};
}

json::Read<Preview> preview_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, preview_shape, notes));
  Preview preview;
  CORE_TRY(preview.id, r.text(0));
  CORE_TRY(preview.title, r.text(1));
  CORE_TRY(preview.heads, r.nested<sync::RevisionIds>(2, sync::revision_ids_from_value));
  CORE_TRY(preview.sets, r.nested<Sets>(3, sets_from_value));
  return preview;
}

}  // namespace core::actions
