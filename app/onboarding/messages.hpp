/*
 * Collects the texts that onboarding actions return as errors or use as a default name, so that
 * each condition has one wording. Entries are compile-time views of static text and can be passed
 * around without allocation or lifetime concerns. Several are aliases of another module's
 * constant, which keeps the wording equal when the same condition arises there; changing such a
 * text means changing it at its source.
 */
#pragma once
// The Dutch messages of device onboarding; the front end and the mixer app
// show them unchanged.

#include <string_view>

#include "app/messages.hpp"
#include "app/online/messages.hpp"
#include "app/support/messages.hpp"
#include "browser-bridge/onboarding/messages.hpp"
#include "core/scoping/messages.hpp"
#include "network/gateway/messages.hpp"
#include "output/routes/messages.hpp"

namespace app::onboarding::messages {

// The command and its locks.
inline constexpr std::string_view unknown_action = "Onbekende onboardingactie";
inline constexpr std::string_view band_access_busy = "Bandtoegang bezet";
// device_facts returns this when an earlier holder of the library lock failed, so it covers more
// than a lock that is merely in use.
inline constexpr std::string_view library_busy = output::messages::library_busy;
inline constexpr std::string_view identity_missing = "Toestelidentiteit ontbreekt";

// The cloud link fingerprint.
inline constexpr std::string_view link_unreadable = "Koppelstatus niet leesbaar";
inline constexpr std::string_view link_too_large = "Koppelstatus te groot";
// Alias of the bridge's message for an invalid pending pairing, so a damaged link and a damaged
// pairing read the same to the user.
inline constexpr std::string_view link_invalid = browser_bridge::onboarding::messages::pending_invalid;

// The member file.
inline constexpr std::string_view not_saved = browser_bridge::onboarding::messages::pending_not_saved;
// read_member_file separates two failures: this one when the file exists but cannot be read, and
// member_invalid when it was reached but is too large or does not parse.
inline constexpr std::string_view member_unreadable = "Bestaande gebruiker niet leesbaar";
inline constexpr std::string_view member_invalid = "Bestaande gebruiker ongeldig";
// Adds to member_unreadable the promise that nothing was replaced. Texts with "niets vervangen" or
// "niets gewist" are true only on paths that stop before replacing or erasing data.
inline constexpr std::string_view member_unreadable_kept = "Bestaande gebruiker niet leesbaar; niets vervangen";
inline constexpr std::string_view other_fixed_user =
    "Dit toestel heeft al een andere vaste gebruiker. Bestaande gegevens blijven staan.";

// The onboarding log.
inline constexpr std::string_view log_not_saved = "Logboek niet opgeslagen";

// Administrator operations.
inline constexpr std::string_view admin_needs_link = "Koppel de online bibliotheek op het beheertoestel";
inline constexpr std::string_view operation_missing = "Onboardingactie ontbreekt";
inline constexpr std::string_view unknown_operation = "Onbekende beheeractie";
inline constexpr std::string_view request_changed = "Koppelverzoek is intussen veranderd";
inline constexpr std::string_view bridge_not_ready = app::message::bridge_not_ready;
inline constexpr std::string_view invitation_missing = "Uitnodiging ontbreekt";
// keep_log uses this for a service reply that is neither an object nor null; input_not_object is
// the counterpart for what the administrator sends in.
inline constexpr std::string_view reply_not_object = "Koppelantwoord ongeldig";
inline constexpr std::string_view input_not_object = "Beheerinvoer ongeldig";

// Starting a join.
inline constexpr std::string_view new_device_name = "Nieuw DIVADI-toestel";
// The next texts separate the ways an existing link can block a new join: unreadable, invalid,
// from another origin, not checkable without internet, still valid, or a check that failed. Each
// tells the user something different, so merging them would lose the advice.
inline constexpr std::string_view existing_link_unreadable = "Bestaande koppeling niet leesbaar; niets vervangen";
inline constexpr std::string_view existing_link_invalid = "Bestaande koppeling ongeldig; niets vervangen";
inline constexpr std::string_view existing_link_other_origin =
    "Bestaande koppeling heeft een andere herkomst; niets vervangen";
// system_manifest_status returns this when the HTTPS client cannot be set up. A request that
// merely gets no answer is reported there as an empty status, not with this text.
inline constexpr std::string_view internet_unavailable = "Internet niet beschikbaar";
inline constexpr std::string_view cannot_check_link =
    "Kan de bestaande koppeling niet controleren. Verbind met internet; niets vervangen.";
inline constexpr std::string_view already_linked =
    "Dit toestel is al geldig gekoppeld. Je hoeft niet opnieuw te scannen; gegevens blijven behouden.";
inline constexpr std::string_view link_check_failed =
    "De bestaande koppeling kon niet worden gecontroleerd. Niets vervangen.";
inline constexpr std::string_view scan_personal_qr = "Scan de persoonlijke QR op het beheertoestel";

// Polling and completing an approved join.
inline constexpr std::string_view start_first = "Start eerst het koppelen";
inline constexpr std::string_view member_missing = "Bandlid ontbreekt";
// Adjacent literals are joined without a separator, so the blank that ends the first piece is
// needed: "te " and "herstellen." become "te herstellen."
inline constexpr std::string_view has_band_identity =
    "Dit toestel heeft al een vaste bandidentiteit. Gebruik het bandwachtwoord om de bestaande toegang te "
    "herstellen.";
inline constexpr std::string_view code_missing = app::online::messages::code_missing;
inline constexpr std::string_view code_invalid = "Apparaatcode ongeldig";
inline constexpr std::string_view has_online_access =
    "Dit toestel heeft al online toegang. Gebruik het bandwachtwoord om die toegang te herstellen; gegevens en "
    "sleutels blijven staan.";
inline constexpr std::string_view link_changed_meanwhile =
    "De bestaande koppeling is intussen veranderd. Niets vervangen; start zo nodig een nieuwe koppeling.";
// Differs from library_changed_since_request in the advice: after an interruption the
// administrator has to check the link, while a change since the request calls for a new join.
inline constexpr std::string_view library_changed_after_break =
    "De bibliotheek is na de onderbreking gewijzigd. Niets opnieuw gewist; laat Beheer de koppeling controleren.";
inline constexpr std::string_view library_changed_since_request =
    "De bibliotheek is sinds het koppelverzoek gewijzigd. Niets gewist; start een nieuwe koppeling.";
inline constexpr std::string_view band_link_missing = network::gateway::messages::band_link_missing;
inline constexpr std::string_view leader_missing = app::online::messages::leader_missing;
inline constexpr std::string_view other_band_link =
    "Dit toestel hoort bij een andere lokale bandkoppeling. Niets vervangen.";
inline constexpr std::string_view earlier_link_unreadable = "Bestaande online instelling niet leesbaar";

// Band login and identity change.
inline constexpr std::string_view choose_name = "Kies je naam";
inline constexpr std::string_view enter_password = "Vul het bandwachtwoord in";
inline constexpr std::string_view online_access_unreadable = "Bestaande online toegang niet leesbaar; niets vervangen";
// Asks the user to refresh because the current name is absent; name_changed gives the same advice
// when the name was altered in the meantime.
inline constexpr std::string_view current_name_missing = "De huidige vaste naam ontbreekt. Vernieuw Wie ben ik.";
inline constexpr std::string_view confirm_names = "Bevestig je huidige en nieuwe naam in Wie ben ik.";
inline constexpr std::string_view online_access_missing =
    "De bestaande online toegang ontbreekt. Open Zezododa; er is niets opnieuw aangemeld.";
inline constexpr std::string_view access_other_origin =
    "De bestaande toegang heeft een andere herkomst. Niets vervangen.";
inline constexpr std::string_view name_changed = "De naam is intussen gewijzigd. Vernieuw Wie ben ik.";
inline constexpr std::string_view access_not_for_device = "De ontvangen toegang hoort niet bij dit toestel";
inline constexpr std::string_view band_identity_changed =
    "De vaste bandidentiteit is intussen gewijzigd. Niets vervangen.";
inline constexpr std::string_view access_missing = "Toegang ontbreekt";
inline constexpr std::string_view unknown_origin = app::online::messages::unknown_origin;
inline constexpr std::string_view online_key_changed = "De bestaande online sleutel is gewijzigd. Niets vervangen.";
inline constexpr std::string_view online_link_changed = "De online koppeling is intussen gewijzigd. Probeer opnieuw.";

// The same-computer identity operations.
inline constexpr std::string_view app_closing = app::message::app_closing;
// Separate from unknown_action, which dispatch_onboarding returns. member_identity_ops uses this
// one both for an `op` that is absent and for one it does not know.
inline constexpr std::string_view unknown_local_action = "Onbekende lokale onboardingactie";
// grant_for checks browser_id, public_key and name in that order, so a request lacking all three
// gets this message first.
inline constexpr std::string_view device_missing = app::support::messages::device_missing;
inline constexpr std::string_view key_missing = "Sleutel ontbreekt";
inline constexpr std::string_view name_missing = core::scoping::messages::name_missing;
// local_identity returns this when the member file was read within its limit but does not parse; a
// file it cannot read gives null instead.
inline constexpr std::string_view identity_invalid = "Toestelidentiteit ongeldig";

}  // namespace app::onboarding::messages
