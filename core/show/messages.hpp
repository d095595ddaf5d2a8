#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string_view>

namespace core::show::messages {

inline constexpr std::string_view duration_unknown = "Duur onbekend: nummer ontbreekt of heeft een conflict";
inline constexpr std::string_view invalid_start_position = "Ongeldige startpositie";

}  // namespace core::show::messages
