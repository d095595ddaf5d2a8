#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string_view>

namespace core::browser::messages {

inline constexpr std::string_view json_too_large = "JSON-tekst is te groot";
inline constexpr std::string_view json_invalid = "Geen geldige JSON-tekst";
inline constexpr std::string_view call_invalid = "Browserkernaanroep ongeldig";
inline constexpr std::string_view snapshot_invalid = "Opgeslagen bibliotheek ongeldig";

}  // namespace core::browser::messages
