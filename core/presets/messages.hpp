/*
 * Holds compile-time views over string literals; checks such as check_midi_message and
 * validate_osc pass one to fail() as the text of a refused message. A view owns nothing and points
 * at static storage, so it stays valid for the whole run, and inline gives a constant one
 * definition however many sources include it.
 */
#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string_view>

namespace core::presets::messages {

inline constexpr std::string_view preset_missing_or_conflict = "Preset ontbreekt of heeft een conflict";
// Differs from linked_preset_missing below only in its opening words, so the two stay separate
// constants; changing one leaves the other as it was.
inline constexpr std::string_view linked_preset_missing_or_conflict =
    "Een gekoppeld preset ontbreekt of heeft een conflict";
inline constexpr std::string_view midi_device_invalid = "MIDI-apparaat ongeldig";
inline constexpr std::string_view own_midi_destination_invalid = "Ongeldige eigen MIDI-bestemming";
inline constexpr std::string_view local_device_actions_invalid = "Ongeldige lokale toestelacties";
// Shared by the program, bank and control checks, for a bank value, program, controller or value
// of 128 to 255, which uint8_t can hold but a MIDI data byte cannot.
inline constexpr std::string_view midi_values_range = "MIDI-waarden moeten tussen 0 en 127 liggen.";
inline constexpr std::string_view empty_bank_message = "Leeg bankbericht";
// One text for three cases: no bytes, more than 4,096 bytes, or a sequence that breaks off or is
// malformed.
inline constexpr std::string_view raw_midi_invalid = "Ongeldige of onvolledige raw MIDI-data";
// Tested before the values, so channel 0 with program 200 gives this text and not the one about
// values.
inline constexpr std::string_view midi_channel_range = "Het MIDI-kanaal moet tussen 1 en 16 liggen.";
inline constexpr std::string_view osc_message_invalid = "Ongeldig OSC-bericht";
inline constexpr std::string_view preset_links_invalid = "Ongeldige presetkoppelingen";
inline constexpr std::string_view preset_target_or_wait_invalid = "Ongeldig presetdoel of wachttijd";
inline constexpr std::string_view midi_preset_invalid = "Ongeldig MIDI-preset";
inline constexpr std::string_view preset_blocked = "Preset geblokkeerd; bekijk de bronwaarschuwing";
inline constexpr std::string_view cyclic_links = "Cyclische of te diepe presetkoppeling";
inline constexpr std::string_view midi_route_missing_or_conflict = "MIDI-route ontbreekt of heeft een conflict";
inline constexpr std::string_view linked_preset_missing = "Gekoppelde preset ontbreekt of heeft een conflict";
inline constexpr std::string_view linked_preset_deleted = "Gekoppelde preset is verwijderd";
inline constexpr std::string_view linked_preset_invalid = "Gekoppelde preset ongeldig";
inline constexpr std::string_view paired_preset_invalid = "Ongeldig gepaard preset";
inline constexpr std::string_view preset_linked_twice = "Dezelfde preset is tweemaal gekoppeld";
inline constexpr std::string_view paired_preset_missing = "Gepaard preset ontbreekt of heeft een conflict";
inline constexpr std::string_view trigger_plan_too_large = "Triggerplan is te groot";
inline constexpr std::string_view trigger_plan_too_long = "Triggerplan duurt te lang";
inline constexpr std::string_view number_too_large = "Getal te groot";
inline constexpr std::string_view midi_source_value_range = "De MIDI-bronwaarde moet tussen 0 en 127 liggen.";
inline constexpr std::string_view extra_midi_device_missing = "Een extra MIDI-apparaat ontbreekt of heeft een conflict";
inline constexpr std::string_view invalid_trigger_settings = "Ongeldige triggerinstellingen";

}  // namespace core::presets::messages
