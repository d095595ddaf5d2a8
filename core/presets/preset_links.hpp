#pragma once
// The checks of a preset against the presets around it: its paired
// off-preset (named in the source field "divadi.paired_preset") and the chain
// of presets it attaches. Both only read the store.

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/presets/preset.hpp"
#include "core/presets/stored_items.hpp"
#include "core/result.hpp"

namespace core::presets {

// The off-preset's id: none when the field is missing or empty, the id when
// it is a UUID text other than the preset's own id (compared as bytes), else
// "Ongeldig gepaard preset". Whether the off-preset exists is not asked here.
[[nodiscard]] Result<std::optional<std::string>> paired_preset_id(const Preset& preset);

// One visit of the depth-first walk over `trigger.attached`, started by the
// caller with the checked preset's own id, an empty `path` and `visits` 0.
// The checked preset stands for its own id in the form being saved; every
// other id is read from the store. `path` holds the ids on the way down from
// the checked preset; `visits` counts every visit of the whole walk, so that
// more than 256 of them, like a cycle, answer "Cyclische of te diepe
// presetkoppeling".
[[nodiscard]] Result<void> check_attached_presets(const StoredItems& items, const Preset& checked, std::string_view id,
                                                  std::set<std::string, std::less<>>& path, std::size_t& visits);

// The check before a preset is saved: its off-preset must have exactly one
// current version that is not a deletion ("Gepaard preset ontbreekt of heeft
// een conflict"), and its attached chain must be sound. A preset stored
// before with the same `attached` list is not walked again.
[[nodiscard]] Result<void> check_paired_preset(const StoredItems& items, const Preset& preset);

}  // namespace core::presets
