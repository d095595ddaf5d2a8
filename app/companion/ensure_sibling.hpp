#pragma once
// `companion/ensure`: the front end asks for one app of the suite to be made
// reachable on this computer. Blocks while the app is started and awaited
// (up to about 10 s); the show API runs it on the blocking pool. Carried out
// also while the app sleeps.

#include <optional>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app {

// {"ready": true}, or "Ongeldige appkeuze" (not an object of exactly one
// member), "Onbekende DIVADI-app" (that member is not `app` naming one of
// the three apps), or the message of making the app run.
[[nodiscard]] core::Result<core::json::Value> ensure_sibling_app(const std::optional<core::json::Value>& body);

}  // namespace app
