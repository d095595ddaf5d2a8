#pragma once
// Stand-ins for the services this version does not have yet. Their actions
// answer that the function is not available; their status members say so
// ({"enabled": false, "error": <message>}) instead of failing the combined
// status; sleep and wake-up reach nothing.

#include <memory>

#include "app/services/output_service.hpp"

namespace app {

// Nothing is ever armed, so switching off succeeds; song selection runs the
// library action directly.
[[nodiscard]] std::shared_ptr<OutputService> unavailable_output_service();

}  // namespace app
