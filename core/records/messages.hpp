#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string_view>

namespace core::records::messages {

inline constexpr std::string_view midi_band_binding_invalid = "MIDI-bandbinding ongeldig";
inline constexpr std::string_view midi_ownership_invalid = "MIDI-eigenaarschap ongeldig of overdrachtshistorie vol";
inline constexpr std::string_view midi_handover_invalid = "Ongeldige MIDI-overdracht";
inline constexpr std::string_view device_name_rule =
    "Gebruik een apparaatnaam van maximaal 40 tekens, zonder speciale besturingstekens.";
inline constexpr std::string_view song_data_invalid = "Nummergegevens ongeldig";
inline constexpr std::string_view source_layout_invalid = "Bronlayout ongeldig";
inline constexpr std::string_view source_layout_identity_differs = "Bronlayout-identiteit wijkt af";

}  // namespace core::records::messages
