/*
 * Checks a whole store before its values count as library records. The store's own check runs
 * first, then each value that needs checking goes to the function whose key prefix fits. The
 * record checks written out here share one pattern: read the JSON into a record, apply the
 * record's rules, then compare the record's id with its key. The first failure ends the walk and
 * is the result. With a held store beside it, the walk leaves out what both share.
 */
#include "core/library/item_check.hpp"

#include <array>
#include <string>
#include <string_view>

#include "core/agenda/check.hpp"
#include "core/library/messages.hpp"
#include "core/presets/messages.hpp"
#include "core/records/messages.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/records/song_check.hpp"
#include "core/records/source_layout.hpp"
#include "core/presets/device.hpp"
#include "core/presets/device_check.hpp"
#include "core/presets/preset.hpp"
#include "core/presets/preset_check.hpp"
#include "core/scopes/layer_check.hpp"
#include "core/scopes/records.hpp"
#include "core/smartlists/messages.hpp"
#include "core/smartlists/setlist_check.hpp"
#include "core/sync/store_check.hpp"
#include "core/text/uuid.hpp"

namespace core::library {
namespace {

using ItemCheck = Result<void> (*)(std::string_view key, const json::Value& value);

// Compares without building the joined text. The length test comes first because the other two
// alone would accept extra characters in between: for id "ab", "song:ab" has 5 + 2 = 7 characters
// and passes, while "song:xab" has 8 and fails although its start and end both fit.
bool own_key(std::string_view key, std::string_view prefix, std::string_view id) {
  return key.size() == prefix.size() + id.size() && key.starts_with(prefix) && key.ends_with(id);
}

Result<void> check_song(std::string_view key, const json::Value& value) {
  const auto song = records::song_from_value(value);
  if (!song) return fail(records::messages::song_data_invalid);
  CORE_CHECK(records::validate_song(*song));
  if (!own_key(key, "song:", song->id)) return fail(messages::song_identity_differs);
  return ok();
}

// Set lists have no identity message of their own.
Result<void> check_setlist(std::string_view key, const json::Value& value) {
  const auto setlist = records::setlist_from_value(value);
  if (!setlist) return fail(smartlists::messages::setlist_data_invalid);
  // Called only for whether it succeeds; the spec itself is not needed here.
  CORE_CHECK(smartlists::spec_of_setlist(*setlist));
  if (!own_key(key, "set:", setlist->id)) return fail(smartlists::messages::setlist_data_invalid);
  return ok();
}

Result<void> check_preset(std::string_view key, const json::Value& value) {
  const auto preset = presets::preset_from_value(value);
  if (!preset) return fail(messages::preset_data_invalid);
  CORE_CHECK(presets::validate_preset(*preset));
  // A preset id that is no UUID is refused with the identity message even when the key carries
  // that same id.
  if (!text::is_uuid_text(preset->id) || !own_key(key, "preset:", preset->id))
    return fail(messages::preset_identity_differs);
  return ok();
}

Result<void> check_device(std::string_view key, const json::Value& value) {
  const auto device = presets::device_from_value(value);
  if (!device) return fail(presets::messages::midi_device_invalid);
  CORE_CHECK(presets::validate_device(*device));
  if (!own_key(key, "device:", device->id)) return fail(messages::device_identity_differs);
  return ok();
}

Result<void> check_source_layout(std::string_view key, const json::Value& value) {
  CORE_CHECK(records::check_source_layout_item(key, value));
  return ok();
}

Result<void> check_project_item(std::string_view key, const json::Value& value) {
  return scopes::check_scope_item(key, value, true);
}

struct Kind {
  std::string_view prefix;
  ItemCheck check;
};

// The first prefix that fits decides, so an entry whose prefix extends another's must stand before
// it if their checks differ. The array size must equal the number of entries: a slot left unfilled
// would have an empty prefix, which fits every key, and a null function to call.
constexpr std::array<Kind, 8> kinds{{
    {"song:", check_song},
    {"set:", check_setlist},
    {"preset:", check_preset},
    {"device:", check_device},
    {agenda::item_key_prefix, agenda::validate_item},
    {records::source_layout_prefix, check_source_layout},
    {scopes::project_prefix, check_project_item},
    {scopes::project_layer_prefix, check_project_item},
}};

Result<void> check_value(std::string_view key, const json::Value& value) {
  for (const auto& kind : kinds)
    if (key.starts_with(kind.prefix)) return kind.check(key, value);
  return fail(messages::unknown_library_item);
}

// The same id is not enough to skip a check: the body must be the shared one, so a revision that
// arrives under a known id with a body of its own is still checked. A null `kept` means there is
// nothing to compare with, and everything is checked.
bool held_revision(const sync::ItemRevisions* kept, const std::string& id, const sync::Revision& revision) {
  if (kept == nullptr) return false;
  const auto found = kept->find(id);
  return found != kept->end() && found->second.shares_body(revision);
}

Result<void> check_item_values(const std::string& key, const sync::ItemRevisions& revisions,
                               const sync::ItemRevisions* kept) {
  for (const auto& [id, revision] : revisions)
    if (const json::Value* value = revision.value(); value != nullptr && !held_revision(kept, id, revision))
      CORE_CHECK(check_value(key, *value));
  return ok();
}

Result<void> check_values(const sync::Store& store, const sync::Store* held) {
  // Covers the whole store in both modes; only the check of the values is shortened by `held`.
  CORE_CHECK(sync::validate_store(store));
  if (held == nullptr) {
    for (const auto& [key, revisions] : store.revisions()) CORE_CHECK(check_item_values(key, revisions, nullptr));
    return ok();
  }
  // A package read against the library shares most of its items with it.
  Result<void> checked = ok();
  // An item that differs is still compared revision by revision: if `held` has r1 and the store
  // has r1 with the same body plus r2, only r2 is checked. The callback can return only a bool, so
  // `checked` carries the error out, and false ends the walk at the first failure.
  store.revisions().for_each_not_shared(held->revisions(), [&](const auto& entry) {
    const auto item = held->revisions().find(entry.first);
    checked = check_item_values(entry.first, entry.second,
                                item == held->revisions().end() ? nullptr : &item->second);
    return checked.ok();
  });
  return checked;
}

}  // namespace

Result<void> import_values(const sync::Store& store) { return check_values(store, nullptr); }

Result<void> import_values(const sync::Store& store, const sync::Store& held) { return check_values(store, &held); }

Result<void> validate_and_import(const sync::Store& store) { return import_values(store); }

}  // namespace core::library
