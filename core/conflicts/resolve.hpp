#pragma once
// Settling an item in conflict by hand (`sync/resolve`): one of its current
// versions becomes its value again, committed over all current heads.

#include <cstdint>

#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "core/library/save.hpp"
#include "core/result.hpp"

namespace core::conflicts {

// The request holds exactly `id` (the item key), `revision` (the chosen
// head) and `heads` (the heads that the user saw), as an object or the
// array of the three; `notes` are the annotations of the text it was read
// from, so that a member given twice is refused. The chosen value is
// committed with the document's actor and `wall_clock_ms`; the stores are
// checked and the document saved before it replaces the live one. The
// caller answers with the state view.
[[nodiscard]] Result<void> resolve(library::LibraryState& state, const json::Value& payload,
                                   const json::Annotations* notes, std::uint64_t wall_clock_ms);

}  // namespace core::conflicts
