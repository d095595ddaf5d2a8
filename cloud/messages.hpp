/*
 * Holds the texts by which the link's code reports failures and warnings. They are compile-time
 * `string_view` constants, so a caller that builds an error copies them into a `std::string`. Some
 * entries are fragments to be joined with a host name or another message, and their leading or
 * trailing spaces and punctuation are part of the join. Two entries are aliases of core messages,
 * so a change there also changes the text here.
 */
#pragma once
// The Dutch messages of the online link, shown to the user unchanged: each
// text is written here once and used by name.

#include <string_view>

#include "core/library/messages.hpp"
#include "core/view/messages.hpp"

namespace cloud::messages {

// Locks and the link's state.
inline constexpr std::string_view restart = core::view::messages::band_restart;
inline constexpr std::string_view link_changed = "Online koppeling is gewijzigd";

// Settings and their file.
inline constexpr std::string_view paste_full_code_of = "Plak de volledige apparaatcode van ";
// Ends in a space because more text has to follow.
inline constexpr std::string_view use_code_of = "Gebruik een apparaatcode van ";
// Given when the reply to GET `pairing` cannot be read as an envelope.
inline constexpr std::string_view band_link_invalid = "Online bandkoppeling is ongeldig";
// Returned when the settings path has no parent folder.
inline constexpr std::string_view folder_missing = core::library::messages::storage_folder_missing;
inline constexpr std::string_view folder_unavailable = "Opslagmap niet beschikbaar";
// Returned when the token cannot be sealed, before a temporary file is written.
inline constexpr std::string_view settings_invalid = "Online instellingen ongeldig";
// Covers both a failed write of the temporary file and a failed move into place.
inline constexpr std::string_view settings_not_saved = "Online instellingen konden niet worden opgeslagen";
// The path holds something other than a regular file, or could not be inspected at all.
inline constexpr std::string_view damaged_not_regular = "Oude online instellingen kunnen niet worden bewaard";
// The rename to the aside name failed, so the old file is still at its own path.
inline constexpr std::string_view damaged_not_moved = "Oude online instellingen konden niet worden bewaard";
inline constexpr std::string_view settings_unreadable = "Online instellingen niet leesbaar";
// Also used for a folder or a symbolic link at the settings path, whatever its size.
inline constexpr std::string_view settings_too_large = "Online instellingen zijn ongeldig of te groot";
// Covers text that does not parse as well as a stored token that cannot be opened.
inline constexpr std::string_view settings_damaged = "Online instellingen beschadigd";
// Starts with "; " so it attaches to a message without a final stop: "Online instellingen
// beschadigd" becomes "Online instellingen beschadigd; lokale bibliotheek blijft beschikbaar. ..."
inline constexpr std::string_view start_suffix =
    "; lokale bibliotheek blijft beschikbaar. Koppel opnieuw om te herstellen.";
inline constexpr std::string_view client_failed = "Online netwerkclient kon niet starten";
inline constexpr std::string_view thread_failed = "Online verbinding kon niet starten";

// Replies of the web service.
inline constexpr std::string_view too_large = "Online pakket is te groot";
// For a 2xx reply that broke off while its size was still within the limit.
inline constexpr std::string_view download_broken = "Online download onderbroken; lokale gegevens behouden";
// First half of one sentence; `read_response` puts the service host between this and the next
// text, so the trailing space here and the leading space there must stay.
inline constexpr std::string_view token_refused_before = "Apparaatcode is verlopen of ingetrokken. Maak op ";
inline constexpr std::string_view token_refused_after = " een nieuwe code.";
// The general answer to status 404. Calls for which 404 is normal test for it before
// `read_response`.
inline constexpr std::string_view snapshot_renewed =
    "Online momentopname is intussen vernieuwd; de app probeert opnieuw.";
// The general answer to status 409; storing a band link treats that status as success instead.
inline constexpr std::string_view concurrent_change =
    "Gelijktijdige online wijziging; de app probeert opnieuw zonder te overschrijven.";
// The fallback for a status without a text of its own, such as 500 or 302.
inline constexpr std::string_view service_unavailable =
    "Online opslag is tijdelijk niet beschikbaar; lokale gegevens blijven bruikbaar.";

// Actions.
inline constexpr std::string_view switch_on_first = "Zet eerst de online bibliotheek aan";
inline constexpr std::string_view unlink_first = "Ontkoppel eerst om een andere apparaatcode te gebruiken";
inline constexpr std::string_view check_code = "Controleer de apparaatcode";
inline constexpr std::string_view paste_full_online_code = "Plak de volledige online apparaatcode";
inline constexpr std::string_view check_setting = "Controleer de online instelling";
inline constexpr std::string_view unknown_action = "Onbekende online actie";

// The agenda.
inline constexpr std::string_view agenda_unreachable = "Agenda niet bereikbaar; opgeslagen afspraken behouden";
inline constexpr std::string_view agenda_not_json = "Online agenda is ongeldig; opgeslagen afspraken behouden";
inline constexpr std::string_view agenda_unknown = "Onbekende online agenda; opgeslagen afspraken behouden";
inline constexpr std::string_view agenda_ics_missing = "Online agenda ontbreekt";
inline constexpr std::string_view agenda_version_missing = "Agendaversie ontbreekt";

// The round: registration and manifest.
inline constexpr std::string_view device_name_invalid = "Apparaatnaam ongeldig";
// No reply at all to the registration; a refused one gets the text for its status.
inline constexpr std::string_view registration_unreachable = "Apparaatnaam online bijwerken niet bereikbaar";
inline constexpr std::string_view storage_unreachable =
    "Geen internet of online opslag niet bereikbaar; lokale bibliotheek behouden";
// Used both for a reply that is no manifest record and for a device entry that breaks a rule.
inline constexpr std::string_view manifest_invalid = "Online apparatenlijst is ongeldig";
// Used when the protocol, the size limit or the number of devices differs from what this program
// expects.
inline constexpr std::string_view manifest_unknown = "Onbekende online bibliotheek";
inline constexpr std::string_view own_device_unlisted = "Eigen apparaat ontbreekt in de online bibliotheek";

// The round: snapshots and upload.
inline constexpr std::string_view loop_too_long = "Online bijwerken duurt te lang; de app gaat later verder.";
inline constexpr std::string_view unusable_snapshot =
    "Een online apparaat heeft een onbruikbaar pakket. De eigen bibliotheek is behouden; andere apparaten worden "
    "wel bijgewerkt.";
// Prefix; the agenda's own message follows directly after the space.
inline constexpr std::string_view agenda_failed = "Agenda bijwerken mislukt: ";
inline constexpr std::string_view own_snapshot_unusable =
    "Eigen online momentopname is onbruikbaar. Maak een nieuwe apparaatcode; de vorige goede kopie blijft behouden.";
inline constexpr std::string_view export_failed = "Bibliotheek kon niet worden ingepakt";
inline constexpr std::string_view own_device_missing = "Eigen apparaat ontbreekt";
inline constexpr std::string_view upload_broken = "Online upload onderbroken; lokale bibliotheek behouden";
inline constexpr std::string_view confirmation_invalid = "Online bevestiging is ongeldig";
inline constexpr std::string_view upload_unconfirmed = "Online opslag heeft de upload niet bevestigd";

// The pairing exchange.
inline constexpr std::string_view pairing_unreachable = "Bandkoppeling online niet bereikbaar";
inline constexpr std::string_view pairing_store_unreachable = "Bandkoppeling online bewaren niet bereikbaar";
// Prefix for `pairing_warning`, which appends the cause.
inline constexpr std::string_view pairing_later = "Lokale koppeling volgt later: ";

}  // namespace cloud::messages
