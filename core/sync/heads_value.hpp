#pragma once
// The expected heads that a sender names for library items, read from their
// JSON form (arrays of revision ids). They report only that a value does
// not read; the caller chooses the message.

#include <map>
#include <optional>
#include <string>

#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/sync/revision.hpp"

namespace core::sync {

// A JSON array of texts as a sorted set (duplicates merge). Anything else,
// null included, or an element that is no text, does not read.
[[nodiscard]] std::optional<RevisionIds> heads_from_value(const json::Value& value);

// A JSON object whose every member is read as heads_from_value reads it.
using HeadsMap = std::map<std::string, RevisionIds, std::less<>>;
[[nodiscard]] std::optional<HeadsMap> json_object_map_from_value(const json::Value& value);

// The same as a record member's reader, with an error for logs.
[[nodiscard]] json::Read<HeadsMap> heads_map_from_value(const json::Value& value, const json::Annotations* notes);

// Each item's heads as an array in ascending order.
[[nodiscard]] json::Value heads_map_to_value(const HeadsMap& heads);

}  // namespace core::sync
