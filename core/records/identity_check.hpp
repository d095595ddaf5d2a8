#pragma once
// The limits of this device's identity, and the platform it reports.

#include <cstddef>
#include <string_view>

#include "core/records/identity.hpp"
#include "core/result.hpp"

namespace core::records {

inline constexpr std::size_t max_name_chars = 40;
inline constexpr std::size_t max_platform_chars = 20;
inline constexpr std::size_t max_model_chars = 100;

// The platform this build runs on, as the device reports it when the front
// end names none: the desktop program its operating system family in lower
// case (as the Windows program reports "windows"), the browser core "Web"
// like the web app.
#if defined(__wasm__)
inline constexpr std::string_view this_platform = "Web";
#else
inline constexpr std::string_view this_platform = "linux";
#endif

// Nothing when the name, platform and model keep within their character
// counts (Unicode scalar values) and hold no control character; one message
// for every rule.
[[nodiscard]] Result<void> validate_identity(const Identity& identity);

}  // namespace core::records
