#pragma once
// What still refers to a device or a preset, so that neither is removed from
// under the items that name it. The walks look at every current version of
// every item in key order, both sides of a conflict included, and compare
// ids as exact texts.

#include <string_view>

#include "core/presets/stored_items.hpp"
#include "core/result.hpp"

namespace core::actions {

// Nothing when no preset names the device `id` in a step or an OSC message;
// "Nog in gebruik. ..." at the first preset that does, and "Preset ongeldig"
// at the first preset that does not read, whichever comes first.
[[nodiscard]] Result<void> check_device_unused(const presets::StoredItems& items, std::string_view id);

// Nothing when no song lists the preset `id` and no other preset attaches it
// or names it as its off-preset, else "Nog in gebruik. ...". The stored JSON
// is looked at as it is: values of other shapes are no uses.
[[nodiscard]] Result<void> check_preset_unused(const presets::StoredItems& items, std::string_view id);

}  // namespace core::actions
