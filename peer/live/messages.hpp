#pragma once
// The Dutch messages of the live channel steps; they reach the user unchanged.

#include <string_view>

namespace peer::live::messages {

inline constexpr std::string_view position_unordered = "Leiderbericht heeft geen geldige volgorde";
inline constexpr std::string_view position_not_shared = "Dit apparaat deelt zijn nummerkeuze niet";
inline constexpr std::string_view cue_protocol_unknown = "Onbekend MIDI-koppelprotocol";
inline constexpr std::string_view leadership_protocol_unknown = "Onbekend leiderkeuzeprotocol";
inline constexpr std::string_view endpoint_without_leadership = "Leideradres zonder leiderkeuze";
inline constexpr std::string_view endpoint_invalid = "Leideradres ongeldig";
inline constexpr std::string_view sample_protocol_unknown = "Onbekend samplekeuzeprotocol";

}  // namespace peer::live::messages
