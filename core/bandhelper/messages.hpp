/*
 * Holds the fixed Dutch texts as constants, grouped by the step of the import that uses them. Some
 * are whole messages, given to `fail` or added to the warnings as they stand; others are pieces
 * that the code joins around a key or a reason. The pieces carry their own spaces and colons, so
 * changing one at its edge changes the joined sentence. The views point at string literals, which
 * last for the whole run, so they may be kept without copying.
 */
#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string_view>

namespace core::bandhelper::messages {

// The request and the flow.
inline constexpr std::string_view request_invalid = "BandHelper-import ongeldig";
// Answers two refusals: an export that is not an object, and one above `max_export_bytes`.
inline constexpr std::string_view export_invalid_or_too_large = "Export ongeldig of te groot";
// Also the answer when there are more than `max_existing_set_ids` ids, even if each is well
// formed.
inline constexpr std::string_view existing_set_id_invalid = "Ongeldige bestaande zezododa-identiteit";
inline constexpr std::string_view choose_project_and_user = "Kies expliciet project en brongebruikersnaam voor import";
inline constexpr std::string_view default_duration_invalid = "Ongeldige standaardduur";
// Answered only when set lists were converted while the request holds no songs.
inline constexpr std::string_view empty_song_export = "Lege songexport: voeg de apart verzamelde nummergegevens toe";
// A warning, not a refusal: the import goes on with the default trigger settings.
inline constexpr std::string_view settings_unconfirmed =
    "Accountverzendinstellingen niet bevestigd; triggerinstellingen gebruiken statische standaarden";
inline constexpr std::string_view local_profile_included =
    "Dit bronverzoek bevat een lokaal profiel; toestelacties worden niet via bibliotheeksync gedeeld";

// Tables and durations.
inline constexpr std::string_view table_invalid_prefix = "Ongeldige exporttabel ";
// Begins with the colon while the prefix ends in a space, so a name put between the two needs
// neither.
inline constexpr std::string_view table_invalid_suffix = ": stringvelden verwacht";
inline constexpr std::string_view source_duration_invalid = "Ongeldige duur in bron";

// Songs and set lists.
inline constexpr std::string_view duplicate_source_song = "Dubbel bronnummer-id";
inline constexpr std::string_view stray_link_token = "Los of dubbel koppel-token";
inline constexpr std::string_view link_crosses_break = "Koppeling mag geen pauze/set kruisen";
inline constexpr std::string_view unmapped_song = "Zezododa verwijst naar een nummer zonder bevestigde bron-ID-mapping";
inline constexpr std::string_view break_name_missing = "Pauze-/setnaam ontbreekt";
inline constexpr std::string_view link_without_next_song = "Koppeling zonder volgend nummer";
inline constexpr std::string_view completion_kept = "Onbekende voltooiingscodering behouden in zezododa-bronvelden";
inline constexpr std::string_view default_set_break_name = "Set";
inline constexpr std::string_view default_pause_name = "Pauze";

// Smart lists.
inline constexpr std::string_view smart_list_code_invalid = "Ongeldige slimme-lijstcode";
inline constexpr std::string_view sort_direction_unknown = "Onbekende sorteerrichting";
inline constexpr std::string_view filter_layout_unknown = "Onbekende slimme-lijstfilterindeling";
inline constexpr std::string_view included_in_unconfirmed =
    "Bronnotatie voor Included In is nog niet bevestigd; stel het filter opnieuw in";
inline constexpr std::string_view frequency_unconfirmed =
    "Frequency Performed uit BandHelper is nog niet bevestigd; kies bewust onze agendadefinitie";
// Ends in a space, so that what follows can be appended directly.
inline constexpr std::string_view smart_list_prefix = "Slimme lijst ";

// Device controls.
inline constexpr std::string_view button_style_unknown = "Onbekende MIDI-knopstijl";
inline constexpr std::string_view device_action_not_an_id = "Toestelactie moet een actie-ID zijn";

// Ports, devices and presets.
inline constexpr std::string_view too_many_port_links = "Te veel bronpoortkoppelingen";
// Also given for a port name that is empty or longer than 160 characters, besides "All Ports" and
// "0".
inline constexpr std::string_view link_named_port = "Koppel een benoemde bronpoort, geen broadcast";
// Given when one destination id comes with different data; an exact repeat under another port
// passes.
inline constexpr std::string_view destination_conflict = "Bestemmings-ID heeft tegenstrijdige gegevens";
// Given for a numbering other than empty, "1" or "2".
inline constexpr std::string_view numbering_unknown = "Onbekende MIDI-nummering";
inline constexpr std::string_view source_channel_range = "Het MIDI-bronkanaal moet tussen 1 en 16 liggen.";
// Ends the import when a linked port belongs to no imported device. The reverse, a device whose
// named port has no link, only gives the `port_unlinked` warning.
inline constexpr std::string_view port_link_without_device =
    "Bronpoortkoppeling past niet bij een geïmporteerd apparaat";
// Followed by the device's row key and one of the two texts below, which begin with ": ". Key 12
// on all ports gives "Bronapparaat 12: All Ports gebruikt" and so on.
inline constexpr std::string_view source_device_prefix = "Bronapparaat ";
inline constexpr std::string_view port_unlinked =
    ": benoemde bronpoort nog niet aan een eigen bestemming gekoppeld; bereikbaarheid niet bevestigd";
inline constexpr std::string_view all_ports_used =
    ": All Ports gebruikt alleen MIDI-routes met expliciete broadcast-toestemming";
// Followed by the row key and then either ": " with a warning or `blocked_infix` with a reason.
inline constexpr std::string_view preset_prefix = "Preset ";
// Has a space at both ends because it stands between key and reason: key 7 with the reason "Raw
// MIDI is te lang" gives "Preset 7 geblokkeerd: Raw MIDI is te lang".
inline constexpr std::string_view blocked_infix = " geblokkeerd: ";
// Serves both as a warning and as the preset's blocked reason, so it has to read well alone and
// after a prefix.
inline constexpr std::string_view paired_preset_unresolved =
    "Gepaard preset ontbreekt, is uitgesloten of verwijst naar zichzelf";

// Preset messages.
inline constexpr std::string_view program_list_channels = "De geïmporteerde programmalijst moet 16 kanalen hebben.";
inline constexpr std::string_view legacy_program_invalid = "Ongeldig legacy-programma";
inline constexpr std::string_view program_layout = "Programma verwacht apparaat|MSB|LSB|programma";
inline constexpr std::string_view controller_layout = "Controller verwacht apparaat|nummer|waarde";
inline constexpr std::string_view raw_midi_too_long = "Raw MIDI is te lang";
inline constexpr std::string_view midi_comment_unfinished = "Onvolledig MIDI-commentaar";
inline constexpr std::string_view raw_midi_token_invalid = "Ongeldig raw MIDI-token";
inline constexpr std::string_view osc_entry_invalid = "Ongeldig OSC-bronitem";
inline constexpr std::string_view osc_address_invalid = "OSC-adres moet met / beginnen en mag geen spaties bevatten";
inline constexpr std::string_view osc_target_prefix = "OSC-bestemming ";
// Begins with a space and the prefix above ends with one, so a target's name fits between them as
// it is.
inline constexpr std::string_view osc_target_missing = " staat niet in de export: OSC-deel overgeslagen, bron bewaard";
inline constexpr std::string_view osc_argument_empty = "Leeg OSC-argument";
inline constexpr std::string_view osc_type_unknown = "Onbekend OSC-type";
inline constexpr std::string_view osc_number_invalid = "Ongeldig OSC-getal";
inline constexpr std::string_view midi_file_kept = "SMF-bestand bewaard; afspeelondersteuning ontbreekt";

}  // namespace core::bandhelper::messages
