#pragma once
// The random bytes and wall clock of the browser core. core itself takes
// neither; in the module both come from the page through the WASI host (the
// browser's secure random source and Date.now), natively from the system.

#include "core/text/platform_inputs.hpp"

namespace core::wasm {

[[nodiscard]] text::PlatformInputs& host_inputs();

}  // namespace core::wasm
