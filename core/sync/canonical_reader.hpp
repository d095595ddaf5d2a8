#pragma once
// A reader for compact text as this program writes it (`append_canonical`,
// a revision's record): no spaces, no duplicate keys and the writer's own
// escapes. It reads such text many times faster than the full reader,
// which spends most of its time per character; for anything else it gives
// nothing, and the caller reads the text with the full reader.
//
// What it gives is the full reader's value (non-negative integers
// unsigned), though the caller that needs certainty compares the value's
// canonical text with the one read: the reader does not promise to refuse
// every text that is not canonical.

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/json/value.hpp"

namespace core::sync {

// It recurses, so deeper text is left to the full reader, which does not:
// the browser core's stack is small, and records nest a few levels.
inline constexpr std::size_t canonical_reader_depth = 32;

// The value at the start of `text`, and the count of its bytes: the caller
// reads on after it (or takes it only when that is the whole text).
struct CanonicalPrefix {
  json::Value value;
  std::size_t size = 0;
};
[[nodiscard]] std::optional<CanonicalPrefix> read_canonical_prefix(std::string_view text);

}  // namespace core::sync
