#pragma once
// The canonical text of an import outcome's JSON form (`outcome_to_json`),
// written straight from texts that are there already: a preview's commits
// wrote the text of every item of the bundle, and building the answer's
// value only to write it out and free it again was most of the preview.

#include <span>
#include <string>
#include <string_view>

#include "core/bandhelper/import_export.hpp"

namespace core::bandhelper {

// The canonical texts of the values of the bundle's items, each list in the
// order of the bundle's own list of that kind.
struct ItemTexts {
  std::span<const std::string_view> songs;
  std::span<const std::string_view> sets;
  std::span<const std::string_view> presets;
  std::span<const std::string_view> devices;
  std::span<const std::string_view> source_layouts;
};

// The text of `outcome_to_json(outcome)` when every item of its bundle has
// the value whose text `texts` gives.
[[nodiscard]] std::string outcome_text(const ImportOutcome& outcome, const ItemTexts& texts);

}  // namespace core::bandhelper
