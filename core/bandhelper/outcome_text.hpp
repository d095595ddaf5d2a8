#pragma once
// The canonical text of an import outcome's JSON form (`outcome_to_json`),
// written straight from texts that are there already: a preview's commits
// wrote the text of every item of the bundle, and building the answer's
// value only to write it out and free it again was most of the preview.

#include <functional>
#include <string>
#include <string_view>

#include "core/bandhelper/import_export.hpp"

namespace core::bandhelper {

// The canonical text of the value of the bundle's item `item_key` (such as
// "song:" and the song's id); the view must stay valid until
// `outcome_text` returns.
using ItemText = std::function<std::string_view(std::string_view item_key)>;

// The text of `outcome_to_json(outcome)` when every item of its bundle has
// the value whose text `item_text` gives.
[[nodiscard]] std::string outcome_text(const ImportOutcome& outcome, const ItemText& item_text);

}  // namespace core::bandhelper
