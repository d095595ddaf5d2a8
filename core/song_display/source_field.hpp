#pragma once
// The JSON records that the front end and the imports keep in a song's
// source fields. Show-time reads them leniently: an unreadable record counts
// as absent, and so does a member of another JSON type than its own.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/records/source_fields.hpp"

namespace core::song_display {

// The presentation settings that the front end writes.
inline constexpr std::string_view presentation_field = "divadi.presentation.v1";
// The custom fields of the import source; its `Kleur` names a colour.
inline constexpr std::string_view import_fields_field = "ui_fields";
// The guitar players' set-up, which comes in with an import.
inline constexpr std::string_view guitar_field = "divadi.guitar.v1";

// The field under `key` read as one JSON text; null when the key is missing
// or its text is not valid JSON.
[[nodiscard]] json::Value source_field_json(const records::SourceFields& fields, std::string_view key);

// `value` bound to `shape` when it is an object; nothing for any other value,
// the array form included. `shape` must skip unknown members. The reader
// refers to both, which must outlive it.
[[nodiscard]] std::optional<json::RecordReader> open_object(const json::Value& value, const json::RecordShape& shape);

// The text that `value` holds, or nullptr when `value` is nullptr or of
// another type. The pointer lives as long as the value.
[[nodiscard]] const std::string* as_text(const json::Value* value);

using json::text_member;

}  // namespace core::song_display
