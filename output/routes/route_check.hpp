#pragma once
// The rules a route list must pass before output may use or save it.

#include "core/result.hpp"
#include "output/routes/route.hpp"

namespace output {

// At most 32 routes; then each route in list order by the first rule it
// breaks: key and name, the transport's own rules, the address rules.
[[nodiscard]] core::Result<void> validate_routes(const RouteList& routes);

// One message for every fault: port at most 31, present texts not blank, at
// most 240 bytes and free of control characters, a present BLE address of
// six groups of two hex digits, and at least one of the four texts.
[[nodiscard]] core::Result<void> validate_android_target(const Target& target);

}  // namespace output
