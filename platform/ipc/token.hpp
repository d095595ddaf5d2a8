#pragma once
// The secret that admits a caller to the IPC stand-in. It is never written to
// a log line or to the standard outputs; only `headless-ipc.json` holds it.

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace platform::ipc {

// 32 bytes from the operating system's secure random source, as 64 lower-case
// hexadecimal digits.
[[nodiscard]] core::Result<std::string> new_token();

// True when an Authorization header value is "Bearer " (scheme in any letter
// case) followed by exactly `token`. The token bytes are compared in constant
// time, so the answer's timing does not tell how much of a guess was right.
[[nodiscard]] bool bearer_matches(std::string_view authorization, std::string_view token);

}  // namespace platform::ipc
