#pragma once
// A received message text as a JSON value: the step after the pieces are
// joined, without I/O, so that it is tested and fuzzed apart from a session.
// The typed form is `parse_record` (typed.hpp).

#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace network::wire {

// One JSON value within the message limit; "Netwerkgegevens niet herkend"
// otherwise.
[[nodiscard]] core::Result<core::json::Value> read_value(std::string_view text);

}  // namespace network::wire
