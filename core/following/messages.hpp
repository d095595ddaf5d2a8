/*
 * Names the fixed texts with which the functions of this folder refuse a request. They are
 * compile-time views of string literals, so they stay valid for the whole run and may be handed on
 * without a copy. Being inline, each is one shared constant however many sources include it.
 */
#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string_view>

namespace core::following::messages {

inline constexpr std::string_view preset_not_of_song = "Preset hoort niet bij dit nummer";
inline constexpr std::string_view song_missing = "Nummer ontbreekt";
inline constexpr std::string_view choose_song_first = "Kies dit nummer eerst";
inline constexpr std::string_view preset_step_invalid = "Presetstap ongeldig";
inline constexpr std::string_view leader_song_missing = "Nummer van de leider ontbreekt of heeft een conflict";
inline constexpr std::string_view leader_setlist_missing = "Zezododa van de leider ontbreekt of heeft een conflict";
inline constexpr std::string_view leader_position_changed = "Nummerpositie van de leider is gewijzigd";
// Covers a bad leader id, a stamp that fails the validity check and a time past the stamps' range
// alike.
inline constexpr std::string_view leader_choice_invalid = "Leidende nummerkeuze ongeldig";
inline constexpr std::string_view leader_clock_full = "Leiderkeuzeklok is vol";
inline constexpr std::string_view only_midi_device_hands_over =
    "Alleen het huidige MIDI-apparaat kan de rol overdragen";
// For a pair action that is a string but none of the three verbs; one that is no string gets the
// next message.
inline constexpr std::string_view choose_on_off_toggle = "Kies aan, uit of wisselen";
inline constexpr std::string_view paired_choice_invalid = "Gepaard keuze ongeldig";
inline constexpr std::string_view choose_one_paired_preset = "Kies één gepaard preset";
// Answers an empty list or a direction other than 1 and -1; running past an end without wrapping
// gets the next message.
inline constexpr std::string_view no_next_previous_preset = "Geen volgende/vorige preset";
inline constexpr std::string_view end_of_presets = "Einde van prezezododa";
inline constexpr std::string_view choose_preset_or_step = "Kies een preset of gebruik vorige/volgende";
inline constexpr std::string_view no_previous_sent_preset = "Er is nog geen vorig verstuurd preset";
inline constexpr std::string_view preset_has_no_pair = "Dit preset heeft geen aan/uit-paar";
inline constexpr std::string_view paired_preset_unusable =
    "Het gepaarde preset ontbreekt, staat uit of heeft een conflict";
inline constexpr std::string_view unknown_sample_route = "Onbekende sample-afspeelroute";
inline constexpr std::string_view choose_sample_route = "Kies X32-USB of Dit toestel als sample-afspeelroute";
inline constexpr std::string_view song_changed_choose_sample = "Nummer is veranderd; kies het sample opnieuw";
inline constexpr std::string_view no_sample_linked = "Geen audiosample gekoppeld aan dit nummer";

}  // namespace core::following::messages
