/*
 * Gives the Dutch texts for routes, the byte codec and the send journal as compile-time constants.
 * The views point at string literals, which live as long as the program, so they can be kept
 * without a copy. The 32 in the first text is typed by hand and has to change together with
 * `max_routes`.
 */
#pragma once
// The output's user messages: each text is written here once and used by
// name, so that a message never drifts between the places that give it.

#include <string_view>

namespace output::messages {

// Routes and output.json.
inline constexpr std::string_view too_many_routes = "Gebruik maximaal 32 uitvoerroutes";
inline constexpr std::string_view route_key_or_name = "Route heeft geen unieke sleutel of geldige naam";
// An Android route names its own device, so the text rules out both a network address and the
// all-ports choice.
inline constexpr std::string_view android_no_network =
    "Android-MIDI gebruikt een eigen apparaat, zonder netwerkadres of Alle poorten";
inline constexpr std::string_view android_device_missing = "Android-MIDI-apparaat ontbreekt";
inline constexpr std::string_view android_target_invalid =
    "Kies een Bluetooth-MIDI-apparaat of een eigen USB-MIDI-terugval";
inline constexpr std::string_view transport_or_port = "Routeprotocol of poort ongeldig";
inline constexpr std::string_view session_name_invalid = "Ongeldige MIDI-sessienaam";
// The capitals in OF stress that a route takes one of the two, not both.
inline constexpr std::string_view session_or_address = "Kies een gevonden MIDI-sessie OF een lokaal IPv4-adres";
inline constexpr std::string_view key_kind_mismatch = "Route past niet bij MIDI of OSC";
inline constexpr std::string_view routes_invalid = "Routes ongeldig";
inline constexpr std::string_view routes_not_saved = "Routes niet opgeslagen";
// Give this only where the damaged file is left in place and output is off, as the text promises
// both.
inline constexpr std::string_view config_damaged = "Uitvoerconfiguratie beschadigd; bestand behouden, uitvoer uit";

// The byte codec.
inline constexpr std::string_view realtime_in_sysex =
    "Realtime midden in SysEx wordt niet uitgevoerd; splits dit bronbericht bewust";
inline constexpr std::string_view osc_address_invalid = "OSC-adres ongeldig";
inline constexpr std::string_view osc_value_invalid = "OSC-waarde ongeldig";

// The send journal.
inline constexpr std::string_view journal_unwritable = "Verzendregistratie ongeldig";
inline constexpr std::string_view journal_full = "Verzendregistratie vol; uitvoer geblokkeerd";
inline constexpr std::string_view folder_missing = "Opslagmap ontbreekt";
inline constexpr std::string_view folder_unreachable = "Opslagmap niet bereikbaar";
// Promises that nothing is sent, so it belongs before the first packet leaves.
inline constexpr std::string_view journal_not_saved = "Verzendregistratie niet opgeslagen; niets versturen";
inline constexpr std::string_view selection_handled = "Deze nummerkeuze is al verwerkt";
inline constexpr std::string_view job_exists = "Deze cue bestaat al";
inline constexpr std::string_view too_many_open_jobs = "Te veel openstaande cues";
inline constexpr std::string_view journal_unreadable = "Verzendregistratie niet leesbaar";
inline constexpr std::string_view journal_too_large = "Verzendregistratie te groot";
inline constexpr std::string_view journal_damaged = "Verzendregistratie beschadigd; uitvoer blijft uit";
// This begins with the whole of `journal_unwritable`; compare full texts, not beginnings, to tell
// them apart.
inline constexpr std::string_view journal_invalid = "Verzendregistratie ongeldig; uitvoer blijft uit";

}  // namespace output::messages
