/*
 * Finds out whether a device or preset is still named by stored items. One shared walk picks items
 * by key prefix and hands every value their current versions hold to a check, whose first failure
 * becomes the answer. Uses of a device are sought in presets read into their type, uses of a
 * preset in the raw JSON of songs and other presets.
 */
#include "core/actions/item_uses.hpp"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "core/actions/messages.hpp"
#include "core/live/action_call.hpp"
#include "core/presets/preset.hpp"

namespace core::actions {
namespace {

// These prefixes must match the keys as they are stored: under a differing prefix the walk would
// find no items and report no uses.
constexpr std::string_view preset_prefix = "preset:";
constexpr std::string_view song_prefix = "song:";

// Calls `visit(key, value)` for every current version that holds a value, of
// every item whose key begins with one of `prefixes`, except `skipped`; the
// first failure ends the walk.
template <class Visit>
Result<void> walk_current_values(const presets::StoredItems& items, std::initializer_list<std::string_view> prefixes,
                                 std::string_view skipped, Visit visit) {
  for (const auto key : items.item_keys()) {
    // Leaves out the item that is itself to be removed, so that its own content cannot block its
    // removal.
    if (key == skipped) continue;
    if (std::none_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return key.starts_with(p); }))
      continue;
    // An item in conflict has several current versions, and a use in one of them is enough to
    // fail. A null entry is a version without a value and has to be passed over, since the visitor
    // takes a reference.
    for (const json::Value* value : items.head_values(key))
      if (value != nullptr) CORE_CHECK(visit(key, *value));
  }
  return ok();
}

// A null pointer and a value that is not text both count as no match, so callers may pass the
// result of a member lookup unchecked.
bool is_text(const json::Value* value, std::string_view text) {
  const auto* held = value != nullptr ? value->get_ptr<const std::string*>() : nullptr;
  return held != nullptr && *held == text;
}

// The array test comes first, so an object whose member happens to hold the id does not count as a
// list that names it.
bool array_holds(const json::Value* list, std::string_view text) {
  if (list == nullptr || !list->is_array()) return false;
  return std::any_of(list->begin(), list->end(), [&](const json::Value& item) { return is_text(&item, text); });
}

// A device can be named by a step or by an OSC message of the trigger; either one alone counts as
// a use.
bool preset_names_device(const presets::Preset& preset, std::string_view id) {
  const auto& steps = preset.steps;
  const auto& osc = preset.trigger.osc;
  return std::any_of(steps.begin(), steps.end(), [&](const presets::Step& s) { return s.device == id; }) ||
         std::any_of(osc.begin(), osc.end(), [&](const presets::Osc& o) { return o.device == id; });
}

// The key decides where to look. A song counts only through its "presets" list; anything else is
// taken as a preset, which can name another in its source fields or in the trigger's "attached"
// list. For example, a trigger with "attached": ["a", "b"] is a use of both a and b.
bool value_names_preset(std::string_view key, const json::Value& value, std::string_view id) {
  if (key.starts_with(song_prefix)) return array_holds(live::body_member(value, "presets"), id);
  const json::Value* fields = live::body_member(value, "source_fields");
  const json::Value* trigger = live::body_member(value, "trigger");
  return is_text(fields != nullptr ? live::body_member(*fields, "divadi.paired_preset") : nullptr, id) ||
         array_holds(trigger != nullptr ? live::body_member(*trigger, "attached") : nullptr, id);
}

}  // namespace

Result<void> check_device_unused(const presets::StoredItems& items, std::string_view id) {
  const auto check = [&](std::string_view, const json::Value& value) -> Result<void> {
    // The preset has to read as a whole before its devices can be compared. One that does not read
    // fails the check, since its uses cannot be told.
    const auto preset = presets::preset_from_value(value);
    if (!preset) return fail(messages::preset_invalid);
    if (preset_names_device(*preset, id)) return fail(messages::still_in_use);
    return ok();
  };
  return walk_current_values(items, {preset_prefix}, {}, check);
}

Result<void> check_preset_unused(const presets::StoredItems& items, std::string_view id) {
  // For the id "x" this is "preset:x", the one key the walk skips.
  const std::string own_key = std::string(preset_prefix) + std::string(id);
  const auto check = [&](std::string_view key, const json::Value& value) -> Result<void> {
    if (value_names_preset(key, value, id)) return fail(messages::still_in_use);
    return ok();
  };
  return walk_current_values(items, {preset_prefix, song_prefix}, own_key, check);
}

}  // namespace core::actions
