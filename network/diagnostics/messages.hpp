#pragma once
// The texts of the diagnosis document.

#include <string_view>

namespace network::diagnostics::messages {

inline constexpr std::string_view unknown_app = "Onbekende diagnose-app";
inline constexpr std::string_view too_large = "Diagnose te groot";

}  // namespace network::diagnostics::messages
