#pragma once
// The peer service's Dutch messages; they reach the user unchanged.

#include <string_view>

namespace peer::messages {

inline constexpr std::string_view band_key_invalid = "Bandcode is ongeldig";
inline constexpr std::string_view leadership_invalid = "Leidende nummerkeuze ongeldig";
inline constexpr std::string_view leadership_without_key = "Leiderkeuze mist een bandkoppeling";
inline constexpr std::string_view ownership_without_key = "MIDI-eigenaarschap mist een bandcode";
inline constexpr std::string_view check_name_seeds_follow = "Controleer apparaatnaam, adressen en volgmodus";
inline constexpr std::string_view link_first = "Koppel eerst met een bandcode";

}  // namespace peer::messages
