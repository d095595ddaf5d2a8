#pragma once
// The source pair of imported items: the id an item has in the source it was
// imported from and the source's own fields that the library has no column
// for. Songs, set lists, set breaks, presets, devices and source layouts all
// carry it, under one rule.

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "core/json/record.hpp"
#include "core/json/value.hpp"

namespace core {

// Ordered by field name as bytes, which is also the order they are written in.
using SourceFields = std::map<std::string, std::string, std::less<>>;

// Reads an object whose members are all texts. A later member with the same
// name replaces the earlier, as in any JSON value.
[[nodiscard]] json::Read<SourceFields> source_fields_from_value(const json::Value& value,
                                                                const json::Annotations* notes = nullptr);

[[nodiscard]] json::Value source_fields_to_value(const SourceFields& fields);

// True when the pair keeps to the limits every item check applies to it. It
// has no message of its own: each record check answers with its own.
[[nodiscard]] bool validate_source_fields(const std::optional<std::string>& source_id, const SourceFields& fields);

}  // namespace core
