#pragma once
// The Dutch messages of the library seam, shown to the user unchanged: each
// text is written here once and used by name, so that it cannot drift
// between uses.

#include <string_view>

namespace core::view::messages {

inline constexpr std::string_view restart = "Herstart de app";
// The band services' restart message (the peer side, the output, the online link).
inline constexpr std::string_view band_restart = "Herstart de bandapp";
inline constexpr std::string_view band_network_unavailable = "Bandnetwerk is in deze versie nog niet beschikbaar";

}  // namespace core::view::messages
