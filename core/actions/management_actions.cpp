/*
 * Turns a MIDI management request into one saved change of a device or preset. The path picks the
 * route: a save lays the edit over the stored device and validates the outcome, while a deletion
 * checks the id, the current value and the remaining uses. Both read the live document first and
 * end in save_item, so a request refused along the way changes nothing. The heads of the commit
 * come from the request, not from what was read here.
 */
#include "core/actions/management_actions.hpp"

#include <string>
#include <utility>

#include "core/actions/item_save.hpp"
#include "core/actions/messages.hpp"
#include "core/presets/device_check.hpp"
#include "core/actions/item_uses.hpp"
#include "core/actions/management_requests.hpp"
#include "core/library/bundle.hpp"
#include "core/library/store_items.hpp"
#include "core/text/unicode.hpp"
#include "core/text/uuid.hpp"

namespace core::actions {
namespace {

constexpr std::string_view device_prefix = library::device_key_prefix;
constexpr std::string_view preset_prefix = library::preset_key_prefix;

// The device that an edit starts from: the stored one, or a new one with no
// port and no source fields when the item is missing or deleted.
Result<presets::Device> base_device(const presets::StoredItems& items, const std::string& key, const std::string& id) {
  const auto heads = items.head_values(key);
  // With more than one current version there is no single device to lay the edit over, so the
  // conflict must be resolved first. This test also makes the use of the front version below
  // unambiguous.
  if (heads.size() > 1) return fail(messages::resolve_device_conflict_first);
  if (heads.empty() || heads.front() == nullptr) {
    presets::Device fresh;
    fresh.id = id;
    return fresh;
  }
  auto stored = presets::device_from_value(*heads.front());
  if (!stored) return fail(messages::device_invalid);
  return std::move(stored).value();
}

live::ActionResult save_device(live::ActionCall& call) {
  auto edit = device_edit_from_value(call.body, call.notes);
  if (!edit) return fail(messages::device_fields_invalid);
  // The trimmed name is a view into the edit, so edit->name must stay untouched until the name is
  // copied into the device. A name of white space only trims to nothing and is refused.
  const std::string_view name = text::unicode::trim_white_space(edit->name);
  if (name.empty()) return fail(messages::name_the_device);
  const std::string key = std::string(device_prefix) + edit->id;
  CORE_TRY(presets::Device device, base_device(library::StoreItems(call.document().store), key, edit->id));
  // Only the fields that an edit carries are overwritten; whatever else the stored device holds,
  // such as its source fields, stays. An edit without a destination clears the stored one.
  device.name = std::string(name);
  device.channel = edit->channel;
  device.numbering = std::move(edit->numbering);
  device.enabled = edit->enabled;
  device.destination = std::move(edit->destination);
  // Validation runs on the merged device, not on the edit alone, and before the commit, so an
  // invalid combination never reaches the store.
  CORE_CHECK(presets::validate_device(device));
  // The request's own heads go along, so an edit based on an older version is refused as stale
  // instead of overwriting the newer one.
  return save_item(call, key, presets::device_to_value(device), edit->heads);
}

// Removes the device or preset `prefix` + id once nothing refers to it any
// more; `check_unused` answers the first use it finds.
template <class CheckUnused>
live::ActionResult remove_item(live::ActionCall& call, std::string_view prefix, CheckUnused check_unused) {
  auto removal = item_removal_from_value(call.body, call.notes);
  if (!removal) return fail(messages::deletion_choice_invalid);
  // The id becomes part of a store key below, so text that is not a UUID stops here.
  if (!text::is_uuid_text(removal->id)) return fail(messages::identity_invalid);
  const std::string key = std::string(prefix) + removal->id;
  const library::StoreItems items(call.document().store);
  if (presets::single_current_value(items, key) == nullptr) return fail(messages::item_missing_or_conflict);
  // Runs against the same items in which the value was just found. Its failure goes to the user as
  // it is, and only a pass reaches the deletion.
  CORE_CHECK(check_unused(items, removal->id));
  return save_item(call, key, std::nullopt, removal->heads);
}

}  // namespace

// Paths are compared whole. Both deletions share one function and differ only in key prefix and in
// the check for uses.
live::ActionResult run_device_action(live::ActionCall& call) {
  if (call.path == "midi/device/save") return save_device(call);
  if (call.path == "midi/device/delete") return remove_item(call, device_prefix, check_device_unused);
  if (call.path == "midi/preset/delete") return remove_item(call, preset_prefix, check_preset_unused);
  return fail(messages::unknown_midi_management_action);
}

}  // namespace core::actions
