#pragma once
// Readers for the request fields that many actions share. They report only
// that a field does not read; the action chooses the message.

#include <map>
#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/sync/revision.hpp"

namespace core::actions {

// A JSON array of texts as a sorted set (duplicates merge). Anything else,
// null included, or an element that is no text, does not read.
[[nodiscard]] std::optional<sync::RevisionIds> heads_from_value(const json::Value& value);

// A JSON object whose every member is read as heads_from_value reads it.
using HeadsMap = std::map<std::string, sync::RevisionIds, std::less<>>;
[[nodiscard]] std::optional<HeadsMap> json_object_map_from_value(const json::Value& value);

// An optional text: null gives none, a text gives itself; anything else does
// not read (the outer none).
[[nodiscard]] std::optional<std::optional<std::string>> optional_text_from_value(const json::Value& value);

// The body's required `heads`: "Revisies ontbreken" unless it reads.
[[nodiscard]] Result<sync::RevisionIds> read_heads(const json::Value& body);

}  // namespace core::actions
