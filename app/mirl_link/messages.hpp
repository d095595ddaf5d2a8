/*
 * Holds the fixed texts for refusals, proposals and the tool command. Three of them are aliases of
 * texts owned by other modules, so a change there also changes what these tools say. The prepare
 * reply is put together from prefixes and fallbacks, whose spaces and separators are part of the
 * text.
 */
#pragma once
// The Dutch messages of the assistant's tools on this app; they reach the
// user unchanged.

#include <string_view>

#include "app/messages.hpp"
#include "browser-bridge/server/session_messages.hpp"
#include "output/routes/messages.hpp"

namespace app::mirl_link::messages {

// The mixer app's own tools.
inline constexpr std::string_view soundcheck_refused =
    "Soundcheckaanwijzingen zijn alleen beschikbaar voor Mixlane op dit toestel";
// Given when the input has other keys than exactly `member` and `exchange`.
inline constexpr std::string_view soundcheck_invalid = "Ongeldige soundcheckstatusvraag";
// Also the answer to a name that is present but not in the fixed list.
inline constexpr std::string_view member_missing = "Vaste gebruiker ontbreekt";
// Can only appear when a suite profile is stored; without one the names are not compared.
inline constexpr std::string_view soundcheck_member_differs = "Soundchecknaam komt niet overeen met dit toestel";
inline constexpr std::string_view profile_refused =
    "Persoonlijke profieluitwisseling is alleen beschikbaar voor de gekoppelde app";
inline constexpr std::string_view profile_invalid = app::message::profile_exchange_invalid;
// Also covers a namespace that is empty, longer than 160 bytes or holds a control character.
inline constexpr std::string_view profile_namespace_missing = "Profielnamespace ontbreekt";
inline constexpr std::string_view profile_member_missing = "Profielgebruiker ontbreekt";
inline constexpr std::string_view suite_profile_missing = "Persoonlijke Dazazozizuridadav ontbreekt";
inline constexpr std::string_view profile_namespace_differs = "Profielnamespace hoort niet bij deze Zezododa";
// Meant for the native actor alone; the web actor's member is not compared with the stored
// profile.
inline constexpr std::string_view profile_member_differs = "Profielgebruiker hoort niet bij deze Zezododa";
// One text for three mismatches: protocol, namespace and member.
inline constexpr std::string_view snapshot_differs = browser_bridge::messages::snapshot_other_member;
inline constexpr std::string_view song_control_refused =
    "Songbediening is alleen beschikbaar in Mixlane op het leidende toestel";
inline constexpr std::string_view song_state_invalid = "Ongeldige songstatusvraag";

// Small actions and the dispatcher.
inline constexpr std::string_view small_refused = "Geen toegestane kleine actie";
inline constexpr std::string_view mixer_reconnect_refused =
    "De mixer opnieuw verbinden kan alleen in de Mixlane-app met Beheerrechten.";
inline constexpr std::string_view small_started =
    "Opnieuw ophalen en bijwerken gestart. Er is niets naar de mixer of MIDI-apparatuur verstuurd; instellingen zijn "
    "niet gewijzigd.";
// Reached only after the op has been compared with all four known ones.
inline constexpr std::string_view unknown_op = "Onbekende opdracht";

// Proposals.
inline constexpr std::string_view proposals_busy = "Voorstel bezet";
// Its last words hold because the comparison comes before run_action.
inline constexpr std::string_view state_changed =
    "Zezododa of verbinding veranderd; vraag een nieuw voorstel. Niets uitgevoerd";
inline constexpr std::string_view action_missing = "Actie ontbreekt";
// The stored path is none of the four that run_action knows, unlike `action_missing`, where there
// is no path text.
inline constexpr std::string_view action_unavailable = "Actie niet beschikbaar";
inline constexpr std::string_view stop_following_first = "Stop eerst volgen";
inline constexpr std::string_view library_busy = output::messages::library_busy;
inline constexpr std::string_view leader_missing = "Leiderskeuze ontbreekt";
// Sent before the output is disarmed, so this refusal leaves MIDI output as it was.
inline constexpr std::string_view link_band_first = "Koppel eerst de bandverbinding";
inline constexpr std::string_view executed = "Uitgevoerd in Zezododa. Niets automatisch herhaald.";

// The prepare reply.
inline constexpr std::string_view line_app = "Zezododa · ";
// Follows `line_app` when the status has no device name, giving "Zezododa · dit toestel".
inline constexpr std::string_view this_device = "dit toestel";
inline constexpr std::string_view line_current = "Huidig: ";
// Follows `line_current` when no current song or title is found, giving "Huidig: geen nummer".
inline constexpr std::string_view no_song = "geen nummer";
inline constexpr std::string_view warning_device =
    "Dit bedient de Zezododa-app op dit toestel. Als dit toestel de leider is, geeft het de nummerkeuze door.";
// A proposal shows either this warning or `warning_midi`, never both.
inline constexpr std::string_view warning_follow = "MIDI-uitvoer gaat uit bij het wijzigen van volgen.";
inline constexpr std::string_view warning_midi =
    "Bij ingeschakelde MIDI-uitvoer kan nummerkeuze de normale cues starten. Mirl zet MIDI nooit zelf aan.";
// The number is written out in the text, so it must be kept equal to the tickets' lifetime by
// hand.
inline constexpr std::string_view warning_expiry = "Voorstel vervalt na 45 seconden; geen automatische herhaling.";

// The tool command.
inline constexpr std::string_view app_paused = "App gepauzeerd";
inline constexpr std::string_view unknown_app = "Onbekende app";
inline constexpr std::string_view companion_not_ready =
    "De andere app is gestart, maar Mirl is nog niet gereed. Controleer daar de koppeling.";
inline constexpr std::string_view expired_while_starting = "Opdracht vervallen tijdens het starten van de andere app";
inline constexpr std::string_view tool_aborted = "Mirl-functie afgebroken";

}  // namespace app::mirl_link::messages
