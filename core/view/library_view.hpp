#pragma once
// The state view: the one JSON document from which the front end renders the
// library and the show. Built afresh from the live library on every call; it
// only reads and never fails.

#include <cstdint>

#include "core/live/live_library.hpp"
#include "core/json/value.hpp"

namespace core::view {

// `now` is the wall clock in whole seconds since 1970 UTC, for the smart
// lists evaluated in it.
[[nodiscard]] json::Value library_view(const live::LiveLibrary& live, std::uint64_t now);

}  // namespace core::view
