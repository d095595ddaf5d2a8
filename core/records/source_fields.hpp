#pragma once
// The source pair that imported records keep: the id the item has in its
// source and the source's own fields that the library has no column for.

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/json/record.hpp"
#include "core/json/value.hpp"

namespace core::records {

// Ordered by field name (bytes), so it is written in ascending name order.
using SourceFields = std::map<std::string, std::string, std::less<>>;

inline constexpr std::size_t max_source_id_bytes = 100;
inline constexpr std::size_t max_source_fields = 160;
inline constexpr std::size_t max_source_field_name_chars = 100;
inline constexpr std::size_t max_source_field_value_bytes = 16000;
inline constexpr std::size_t max_source_fields_json_bytes = 24000;

// True when the pair follows the source pair rule. It has no message of its
// own: every record check turns false into the record's message.
[[nodiscard]] bool validate_source_fields(const std::optional<std::string>& source_id, const SourceFields& fields);

// Reads an object whose members are all texts. In a value that comes with
// annotations (a record of the library file) a name given twice refuses the
// read; otherwise the later member replaces the earlier, as in any JSON value.
[[nodiscard]] json::Read<SourceFields> source_fields_from_value(const json::Value& value,
                                                                const json::Annotations* notes = nullptr);

// Reads member `index` of a record as source fields: an object of texts;
// missing gives the empty map, null and any value that is not a text refuse.
[[nodiscard]] json::Read<SourceFields> source_fields_member(const json::RecordReader& record, std::size_t index);

[[nodiscard]] json::Value source_fields_to_value(const SourceFields& fields);
// The same from fields that are used up: their texts move into the value.
[[nodiscard]] json::Value moved_source_fields_to_value(SourceFields&& fields);
// Appends the canonical text of `source_fields_to_value(fields)`, without
// building the value.
void append_source_fields_text(std::string& out, const SourceFields& fields);
// A present source id as its text, an absent one as null.
[[nodiscard]] json::Value source_id_to_value(const std::optional<std::string>& source_id);

}  // namespace core::records
