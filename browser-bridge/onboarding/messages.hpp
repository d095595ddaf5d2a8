/*
 * Gathers the failure texts of the onboarding sources, so that the places that report the same
 * failure share one wording. The constants are views of string literals: they own nothing, stay
 * valid for the whole run and, being inline, are one object however many sources include the
 * header.
 */
#pragma once
// The onboarding code's Dutch messages; they reach the user unchanged.

#include <string_view>

#include "core/files/messages.hpp"

namespace browser_bridge::onboarding::messages {

// Invitation links and their QR pictures.
inline constexpr std::string_view scan_admin_qr = "Scan de QR op het beheertoestel";
inline constexpr std::string_view not_a_pairing_code = "Dit is geen DIVADI-koppelcode";
inline constexpr std::string_view scan_new_qr = "Scan een nieuwe QR";
inline constexpr std::string_view invitation_invalid = "Ongeldige uitnodiging";
// For a link that is about to be drawn as a QR picture; not_a_pairing_code is for a text that a
// joining device has scanned.
inline constexpr std::string_view link_invalid = "Ongeldig DIVADI-koppeladres";
inline constexpr std::string_view qr_too_large = "QR te groot";

// The onboarding identity and the pending pairing.
inline constexpr std::string_view key_unreadable = "Toestelsleutel niet leesbaar";
inline constexpr std::string_view key_invalid = "Toestelsleutel ongeldig";
// An alias rather than a second literal, so that the wording follows the file layer's when that
// changes.
inline constexpr std::string_view app_storage_unavailable = core::files::messages::storage_unavailable;
inline constexpr std::string_view key_not_made = "Toestelsleutel kon niet worden gemaakt";
inline constexpr std::string_view key_not_stored = "Toestelsleutel niet opgeslagen";
inline constexpr std::string_view pending_not_saved = "Koppelstatus niet opgeslagen";
inline constexpr std::string_view pending_unavailable = "Koppelstatus niet beschikbaar";
inline constexpr std::string_view pending_invalid = "Koppelstatus ongeldig";

// The web service's onboarding actions.
inline constexpr std::string_view unknown_action = "Onbekende koppelactie";
inline constexpr std::string_view proof_failed = "Toestelbewijs mislukt";
// For a request that could not be set up; a connection that fails gives needs_internet.
inline constexpr std::string_view client_unavailable = "Koppelen niet beschikbaar";
inline constexpr std::string_view needs_internet =
    "Koppelen heeft internet nodig. Bestaande gegevens blijven behouden.";
inline constexpr std::string_view signup_unavailable =
    "Aanmelden is nu niet beschikbaar. Bestaande koppelingen blijven werken.";
inline constexpr std::string_view reply_interrupted = "Koppelantwoord onderbroken";
inline constexpr std::string_view reply_too_large = "Koppelantwoord te groot";
// For a reply body that is not JSON; JSON with a failing status and no error text gives
// temporarily_unavailable.
inline constexpr std::string_view service_unavailable =
    "Koppelen is nu niet beschikbaar. Bestaande koppelingen blijven werken.";
inline constexpr std::string_view temporarily_unavailable = "Koppelen is tijdelijk niet beschikbaar";

}  // namespace browser_bridge::onboarding::messages
