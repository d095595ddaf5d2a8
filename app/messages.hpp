/*
 * Gathers the shell's user texts as compile-time constants and builds the few that must name a
 * command or an argument. Some constants are aliases of texts in other modules, so an edit there
 * shows up here too. The feed status message comes in two halves that the caller joins around a
 * number. The builder functions return an owned string, which stays valid after their arguments
 * are gone.
 */
#pragma once
// The shell's own texts and settings. User messages are shown unchanged by
// the front end, so every byte counts.

#include <string>
#include <string_view>

#include "browser-bridge/server/session_messages.hpp"
#include "core/maker_origin.hpp"
#include "output/routes/messages.hpp"
#include "platform/messages.hpp"

namespace app {

// The product's name, also the window's title.
inline constexpr std::string_view product_name = "DIVADI Zezododa";

// What `app_update_info` reports as the running version.
inline constexpr std::string_view app_version = DIVADI_VERSION;

// The maker's site; the start page and the band-agenda page lie below it.
inline constexpr std::string_view maker_site = core::maker_origin;
// A path only, with its leading slash; the site in front of it comes from maker_site.
inline constexpr std::string_view start_page_path = "/start";
inline constexpr std::string_view band_agenda_path = "/bandagenda/app";

namespace message {

inline constexpr std::string_view start_failed = "Zezododa-app kon niet starten";
// Taken from the platform module, so both places show the same words.
inline constexpr std::string_view data_folder_missing = platform::messages::data_folder_missing;
inline constexpr std::string_view restart_library = "Herstart de zezododa-app";
// The six hours are written out in the text, so a change of the pause limit has to be made here as
// well.
inline constexpr std::string_view app_paused = "App gepauzeerd na zes uur; open de app opnieuw";
inline constexpr std::string_view reopen_app = "Open de app opnieuw";
// Tells the user to perform the action again, so it fits only a command that was dropped and will
// not still be carried out later.
inline constexpr std::string_view command_expired =
    "De opdracht is vervallen doordat de app pauzeerde of opnieuw werd geopend. Voer de handeling opnieuw uit.";
// An alias of the output module's text; change the wording there, not here.
inline constexpr std::string_view stop_following = output::messages::stop_following_first;
inline constexpr std::string_view browser_failed = "Browser kon niet openen";
// The band-link handler of the online link.
inline constexpr std::string_view device_id_missing = "Apparaat-ID ontbreekt";
inline constexpr std::string_view gui_test_inactive = "GUI-test niet actief";
inline constexpr std::string_view runs_without_window = "De app draait zonder venster";
// Says more than runs_without_window: the window is absent from this version, not merely from this
// run.
inline constexpr std::string_view no_window_yet =
    "Het venster is in deze versie nog niet beschikbaar; de app draait zonder venster";

// Functions whose subsystem this version does not have yet.
inline constexpr std::string_view output_unavailable = "Uitvoer naar apparatuur is in deze versie nog niet beschikbaar";
// Unlike its neighbours, this one reports a refused right: the function may well exist, but this
// web link has no access to it.
inline constexpr std::string_view browser_route_refused = "Deze webkoppeling heeft geen toegang tot die functie";
inline constexpr std::string_view bridge_unavailable = "Webbrug is in deze versie nog niet beschikbaar";

// The browser assistant on the bridge.
inline constexpr std::string_view web_assistant_unavailable = "Mirl-web is niet beschikbaar via dit toestel";
// Shorter than app_paused and without the six hours, so a change of that limit does not touch it.
inline constexpr std::string_view web_assistant_paused = "App gepauzeerd; open de app opnieuw";
// This text and the next three end with a full stop, unlike most short messages here; the front
// end shows it as it stands.
inline constexpr std::string_view assistant_link_of_other_app = "Deze Mirl-koppeling hoort bij een andere app.";
inline constexpr std::string_view help_needs_personal_link =
    "Een hulpvraag hoort bij een persoonlijke Mixlane-webkoppeling.";
// Names both conditions, a personal link and a writable one, so it suits a link that lacks either.
inline constexpr std::string_view agenda_needs_writable_link =
    "Deze webkoppeling kan de eigen bandagenda niet invullen. Gebruik een persoonlijke, schrijfbare Mixlane-koppeling.";
inline constexpr std::string_view assistant_needs_online_link =
    "Mirl werkt via dit bandtoestel, maar dat toestel is niet met de online bibliotheek gekoppeld.";

// Speaks of a bridge that is not ready, whereas bridge_unavailable says this version has none yet.
inline constexpr std::string_view bridge_not_ready = "Webbrug niet gereed";
inline constexpr std::string_view window_not_ready = "Appvenster nog niet gereed";

// The download of the band's agenda feed.
inline constexpr std::string_view feed_client_failed = "Agenda-netwerkclient kon niet starten";
// Promises that the stored appointments stay available, so a failed download must not have cleared
// them.
inline constexpr std::string_view feed_unreachable =
    "Agenda niet bereikbaar; lokaal opgeslagen afspraken blijven beschikbaar";
// First half of a message that feed_status_failed_end completes. With status 404 the whole reads
// "Agenda ophalen mislukt (HTTP 404); opgeslagen afspraken behouden".
inline constexpr std::string_view feed_status_failed = "Agenda ophalen mislukt (HTTP ";
// Opens with the bracket that closes the one in feed_status_failed, so the number goes between
// them without added spaces.
inline constexpr std::string_view feed_status_failed_end = "); opgeslagen afspraken behouden";
// Like the interrupted download below, it says the stored appointments were kept, which holds only
// if the new feed is dropped whole.
inline constexpr std::string_view feed_too_large = "Agenda is te groot; opgeslagen afspraken behouden";
inline constexpr std::string_view feed_interrupted = "Agenda-download onderbroken; opgeslagen afspraken behouden";
inline constexpr std::string_view feed_not_utf8 = "Agenda gebruikt geen geldige UTF-8";
// Asks the user to try again, as the feed changed in the meantime.
inline constexpr std::string_view feed_changed = "Agendafeed is intussen veranderd; probeer opnieuw";

inline constexpr std::string_view setlist_still_starting = "Zezododa start nog";
inline constexpr std::string_view window_still_starting = "Appvenster wordt nog gestart";
inline constexpr std::string_view app_closing = "App sluit af; open de app opnieuw";
inline constexpr std::string_view unknown_reading = "Onbekende Zezododa-lezing";
inline constexpr std::string_view unknown_sibling_app = "Onbekende DIVADI-app";
inline constexpr std::string_view app_choice_invalid = "Ongeldige appkeuze";
// Tells the user that the original was kept, so it is true only where the damaged library has not
// been overwritten.
inline constexpr std::string_view library_damaged = "Bibliotheek beschadigd; origineel bewaard";
inline constexpr std::string_view proof_history_invalid = "MIDI-proefhistorie ongeldig";
inline constexpr std::string_view proof_step_invalid = "MIDI-proefstap ongeldig";
inline constexpr std::string_view proof_history_too_large = "MIDI-proefhistorie is te groot";
inline constexpr std::string_view duplicate_proof_identity = "Dubbele MIDI-proefidentiteit";
inline constexpr std::string_view profile_provenance_invalid = "Profielherkomst ongeldig";
inline constexpr std::string_view device_identity_invalid = "Apparaatidentiteit ongeldig";
inline constexpr std::string_view profile_exchange_invalid = "Ongeldige profieluitwisseling";
// Shares the bridge's wording for an invalid snapshot, so both roads show the same text.
inline constexpr std::string_view profile_snapshot_invalid = browser_bridge::messages::snapshot_invalid;
inline constexpr std::string_view choose_personal_member_first = "Kies eerst je persoonlijke Dazazozizuridadav";
inline constexpr std::string_view snapshot_of_other_member = "Profielsnapshot hoort niet bij deze Dazazozizuridadav";
// Says the answer was ignored, so the caller must drop the profile answer before showing this.
inline constexpr std::string_view member_changed_answer_ignored =
    "Dazazozizuridadav gewijzigd; profielantwoord genegeerd";
// Differs from choose_personal_member_first by asking for an existing member, not just a personal
// one.
inline constexpr std::string_view choose_existing_member_first =
    "Kies eerst je bestaande persoonlijke Dazazozizuridadav";
// Reports that the profile sync is kept locally; settings_stay_local says the same of personal
// settings.
inline constexpr std::string_view profile_sync_stays_local =
    "Online bibliotheek niet gekoppeld; persoonlijke profielsync blijft lokaal bewaard";
inline constexpr std::string_view band_identity_changed = "Bandidentiteit gewijzigd";
// Broader than member_changed_answer_ignored: either the user or the online link may have changed,
// and the text does not say which.
inline constexpr std::string_view user_or_link_changed =
    "Gebruiker of online koppeling gewijzigd; profielantwoord genegeerd";
inline constexpr std::string_view personal_link_only =
    "Alleen een persoonlijke Zezododa-koppeling heeft profieltoegang";
inline constexpr std::string_view settings_stay_local =
    "Online bibliotheek niet gekoppeld; persoonlijke instellingen blijven lokaal bewaard";

// The arguments of a command call, as the command table checks them.
inline std::string arguments_not_object(std::string_view command) {
  // The view is copied into a string first, because a literal and a string_view cannot be joined
  // with + directly.
  return "Opdracht " + std::string(command) + ": de argumenten moeten een JSON-object zijn";
}
// Command "open" with argument "id" gives "Opdracht open: argument id ontbreekt".
inline std::string argument_missing(std::string_view command, std::string_view name) {
  return "Opdracht " + std::string(command) + ": argument " + std::string(name) + " ontbreekt";
}
// For an argument that is present but of another kind than expected; one that is absent belongs to
// argument_missing.
inline std::string argument_wrong_kind(std::string_view command, std::string_view name) {
  return "Opdracht " + std::string(command) + ": argument " + std::string(name) + " heeft de verkeerde soort";
}

}  // namespace message
}  // namespace app
