#pragma once
// The field layout of one import source, a library item of its own under
// "source_layout:" followed by its id.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/records/source_fields.hpp"
#include "core/result.hpp"

namespace core::records {

inline constexpr std::string_view source_layout_prefix = "source_layout:";

struct SourceLayout {
  std::string id;
  std::optional<std::string> source_id;
  SourceFields source_fields;

  friend bool operator==(const SourceLayout&, const SourceLayout&) = default;
};

// Reads a layout from its object or the array of its three values; `id` and
// `source_fields` are required, `source_id` may be absent or null; unknown
// members are refused, and members given twice when `notes` are given.
[[nodiscard]] json::Read<SourceLayout> load_source_layout(const json::Value& value,
                                                          const json::Annotations* notes = nullptr);

// `id`, `source_id` (null when absent) and `source_fields`.
[[nodiscard]] json::Value source_layout_to_value(const SourceLayout& layout);

// A UUID text as id and a sound source pair, else "Bronlayout ongeldig".
[[nodiscard]] Result<void> validate_source_layout(const SourceLayout& layout);

// The check of a source layout item taken in under `item_key`: it must read
// and pass validate_source_layout ("Bronlayout ongeldig"), and the key must
// be the prefix followed by its id, byte for byte ("Bronlayout-identiteit
// wijkt af").
[[nodiscard]] Result<SourceLayout> check_source_layout_item(std::string_view item_key, const json::Value& value,
                                                            const json::Annotations* notes = nullptr);

}  // namespace core::records
