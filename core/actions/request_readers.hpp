#pragma once
// Readers for the request fields that many actions share. They report only
// that a field does not read; the action chooses the message.

#include <map>
#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/sync/heads_value.hpp"
#include "core/sync/revision.hpp"

namespace core::actions {

using sync::heads_from_value;
using sync::HeadsMap;
using sync::json_object_map_from_value;

// An optional text: null gives none, a text gives itself; anything else does
// not read (the outer none).
[[nodiscard]] std::optional<std::optional<std::string>> optional_text_from_value(const json::Value& value);

// The body's required `heads`: "Revisies ontbreken" unless it reads.
[[nodiscard]] Result<sync::RevisionIds> read_heads(const json::Value& body);

}  // namespace core::actions
