/*
 * Gathers the refusal and failure texts of the bridge as compile-time views, grouped by the
 * subject they are about. The constants are inline, so the source files that include the header
 * share one object per text, and as views of string literals they stay valid for the whole run.
 * One text is borrowed from the gateway's messages and one is a prefix that its user has to
 * finish. Some texts state a limit or promise that stored data was kept, so such wording and the
 * behaviour behind it have to change together.
 */
#pragma once
// The browser bridge's Dutch messages; they reach the user unchanged.

#include <string_view>

#include "network/gateway/messages.hpp"

namespace browser_bridge::messages {

// Locks.
inline constexpr std::string_view restart_bridge = "Herstart de lokale brug";

// Certificates and signatures.
inline constexpr std::string_view certificate_invalid = "Brugcertificaat ongeldig";
inline constexpr std::string_view authority_invalid = "Brugautoriteit ongeldig";
// Says that trust is absent, while the text above says that an authority is there but invalid.
inline constexpr std::string_view trust_missing = "Brugvertrouwen ontbreekt";
inline constexpr std::string_view bridge_name_invalid = "Brugnaam ongeldig";
// One text for two causes, an expired certificate and one of another connection, so the reader
// can't tell from it which check refused.
inline constexpr std::string_view certificate_refused =
    "Brugcertificaat is verlopen of hoort bij een andere verbinding";
// For rights that are absent from the certificate; the next text is for rights that are invalid.
inline constexpr std::string_view scope_missing = "Brugrechten ontbreken in certificaat";
inline constexpr std::string_view scope_invalid = "Brugrechten ongeldig";
// An alias of the gateway's view, not a second literal: both places show the same words, and the
// wording is edited in the gateway's header only.
inline constexpr std::string_view bridge_identity_invalid = network::gateway::messages::bridge_identity_invalid;
// Says that the duration is invalid; certificate_duration_wrong says that it does not add up. The
// texts differ, so a report shows which of the two was used.
inline constexpr std::string_view certificate_time_invalid = "Certificaatduur ongeldig";
// For a signature that is itself invalid, while the next text is for one that does not match.
inline constexpr std::string_view signature_unreadable = "Handtekening ongeldig";
inline constexpr std::string_view signature_wrong = "Handtekening klopt niet";

// Grants.
inline constexpr std::string_view fetch_certificate_first = "Haal eerst het brugcertificaat op";
inline constexpr std::string_view browser_key_invalid = "Browsersleutel ongeldig";
inline constexpr std::string_view browser_identity_invalid = "Browseridentiteit ongeldig";
inline constexpr std::string_view no_member_rights = "Mixrechten horen niet bij de Zezododa-koppeling";
inline constexpr std::string_view grant_failed = "Browsertoegang mislukt";
inline constexpr std::string_view bridge_key_damaged = "Brugsleutel beschadigd";
inline constexpr std::string_view signing_failed = "Brugtoegang ondertekenen mislukt";
inline constexpr std::string_view grant_too_large = "Toegangspakket te groot";
inline constexpr std::string_view grant_invalid = "Browsertoegang ongeldig";
inline constexpr std::string_view bridge_not_set_up = "Brug nog niet ingericht";
// Joins expiry with a wrong band or app in one text; rights that belong to another mix or app have
// the next text to themselves.
inline constexpr std::string_view grant_expired = "Browsertoegang verlopen of voor een andere band/app";
inline constexpr std::string_view grant_scope_mismatch = "Browserrechten horen bij een andere mix of app";
inline constexpr std::string_view connection_stopped = "Webkoppeling is gestopt of ingetrokken";

// Local access tickets and profile requests.
inline constexpr std::string_view ticket_too_large = "Lokaal toegangsticket te groot";
inline constexpr std::string_view ticket_invalid = "Lokaal toegangsticket ongeldig";
// Covers both an expired ticket and one for another band or mix. A ticket of another user is told
// apart by the next text.
inline constexpr std::string_view ticket_expired = "Lokaal toegangsticket verlopen of voor een andere band/mix";
inline constexpr std::string_view ticket_other_user = "Lokaal toegangsticket hoort bij een andere gebruiker";
inline constexpr std::string_view profile_shape = "Ongeldig profielbericht";
inline constexpr std::string_view profile_too_large = "Profielbericht is te groot";
inline constexpr std::string_view profile_other_link = "Profielticket hoort niet bij deze eigen webkoppeling";
inline constexpr std::string_view profile_method_missing = "Profielmethode ontbreekt";
// The two methods are spelled out in the text, so allowing a third method means editing it too.
inline constexpr std::string_view profile_method_other = "Alleen GET en PUT zijn beschikbaar";
// Forms a pair with the next text: a GET that carries profile data and a PUT that carries none are
// told apart.
inline constexpr std::string_view profile_get_with_body = "GET bevat geen profielgegevens";
inline constexpr std::string_view profile_put_without_body = "Profielgegevens ontbreken";
inline constexpr std::string_view profile_if_match = "If-Match is ongeldig";

// Local web sessions.
inline constexpr std::string_view sign_in_locally = "Meld je eerst lokaal aan";
inline constexpr std::string_view local_bridge_off = "Lokale webbrug is uitgeschakeld";
inline constexpr std::string_view local_session_missing = "Lokale websessie ontbreekt";
inline constexpr std::string_view local_access_revoked = "Lokale webtoegang ingetrokken";
// Fits the contract of end_session, which marks the ticket used: signing in again takes a new
// ticket from online, not the old one.
inline constexpr std::string_view ticket_logged_out = "Dit lokale ticket is uitgelogd; meld opnieuw online aan";
// Promises that existing access is kept, so code that answers this must refuse the newcomer and
// not push out a session to make room.
inline constexpr std::string_view sessions_full = "Lokale websessies vol; bestaande toegang behouden";
inline constexpr std::string_view session_not_saved = "Lokale websessie niet bewaard";
// This text and the next three promise that the original was kept. Code that reports one of them
// must leave the stored sessions as they are and not write an empty set over them.
inline constexpr std::string_view sessions_unopenable = "Lokale websessies niet leesbaar; origineel bewaard";
inline constexpr std::string_view sessions_too_large = "Lokale websessies te groot; origineel bewaard";
inline constexpr std::string_view sessions_damaged = "Lokale websessies beschadigd; origineel bewaard";
inline constexpr std::string_view sessions_invalid = "Lokale websessies ongeldig; origineel bewaard";

// The local request guard.
inline constexpr std::string_view local_address_missing = "Lokaal brugadres ontbreekt";
inline constexpr std::string_view local_address_invalid = "Lokaal brugadres ongeldig";
inline constexpr std::string_view local_address_refused = "Lokaal brugadres niet toegestaan";
inline constexpr std::string_view open_local_page = "Open de lokale Mixlane-pagina op deze brug";

// Browser access issuing.
inline constexpr std::string_view device_name_invalid = "Ongeldige toestelnaam";
// The number 128 is part of the literal and is not built from a constant, so a changed limit has
// to be changed here by hand.
inline constexpr std::string_view too_many_links = "Maximaal 128 webkoppelingen";
inline constexpr std::string_view web_bridge_not_set_up = "Webbrug nog niet ingericht";
inline constexpr std::string_view link_invalid = "Webkoppeling ongeldig";
// Describes a passing state and asks for another try, unlike web_bridge_not_set_up, where trying
// again does not help by itself.
inline constexpr std::string_view web_bridge_starting = "Webbrug start nog; probeer opnieuw";

// The stored configuration.
inline constexpr std::string_view storage_missing = "Brugopslag ontbreekt";
inline constexpr std::string_view storage_unavailable = "Brugopslag niet beschikbaar";
// Full history is a reason to refuse something new; the text promises that existing links stay.
inline constexpr std::string_view config_full = "Brugtoegangshistorie is vol; bestaande koppelingen behouden";
inline constexpr std::string_view config_not_saved = "Bruggegevens niet bewaard";
inline constexpr std::string_view key_not_made = "Brugsleutel kon niet worden gemaakt";
inline constexpr std::string_view config_unreadable = "Bruggegevens niet leesbaar";
inline constexpr std::string_view config_too_large = "Bruggegevens te groot; origineel bewaard";
// Tells the user that existing trust was kept, so the code behind it must not make a fresh
// identity in place of the damaged data.
inline constexpr std::string_view config_damaged = "Bruggegevens beschadigd; bestaand vertrouwen is bewaard";
inline constexpr std::string_view config_identity_invalid = "Brugidentiteit ongeldig; origineel bewaard";

// Certificate bundles.
inline constexpr std::string_view other_installation = "Brugcertificaat hoort bij een andere installatie";
// States a rule: trust in a band that is already stored is not replaced automatically, even when a
// different certificate arrives.
inline constexpr std::string_view band_trust_pinned = "Bestaand bandvertrouwen wordt niet automatisch vervangen";
inline constexpr std::string_view certificate_duration_wrong = "Certificaatduur klopt niet";
// Covers a mismatch with the bridge's own key as well as one with its rights.
inline constexpr std::string_view not_own_certificate = "Brugcertificaat hoort niet bij de eigen sleutel of rechten";

// The HTTPS server.
inline constexpr std::string_view certificate_missing = "Brugcertificaat ontbreekt";
inline constexpr std::string_view port_taken = "Poort voor webkoppeling is bezet";
inline constexpr std::string_view server_cannot_start = "Webbrug kan niet starten";
inline constexpr std::string_view server_address_missing = "Webbrugadres ontbreekt";
inline constexpr std::string_view tls_cannot_start = "TLS voor lokale brug kan niet starten";
inline constexpr std::string_view listener_unavailable = "Webbruglistener niet beschikbaar";
inline constexpr std::string_view server_interrupted = "Lokale webbrug onderbroken";
inline constexpr std::string_view link_not_allowed = "Koppeling niet toegestaan";

// Revocations from other bridges.
inline constexpr std::string_view too_many_revocations = "Te veel webintrekkingen";
inline constexpr std::string_view bridge_not_arranged = "Brug niet ingericht";
inline constexpr std::string_view revocation_invalid = "Webintrekking ongeldig";
inline constexpr std::string_view revocation_other_band = "Webintrekking hoort bij een andere band/app";
// Existing revocations are promised to stay, so dropping an old one to fit a new one would make
// this text untrue.
inline constexpr std::string_view revocation_history_full =
    "Webintrekkingshistorie vol; bestaande intrekkingen behouden";
inline constexpr std::string_view other_bridge_offline = "Andere brug offline";
inline constexpr std::string_view bridge_client_missing = "Brugclient ontbreekt";
inline constexpr std::string_view revocations_interrupted = "Intrekkingen onderbroken";
inline constexpr std::string_view revocations_too_large = "Intrekkingen te groot";
inline constexpr std::string_view revocations_invalid = "Intrekkingen ongeldig";

// The web service's certificate exchange.
inline constexpr std::string_view online_client_missing = "Online brugclient niet beschikbaar";
inline constexpr std::string_view online_certificate_unreachable = "Online brugcertificaat nog niet bereikbaar";
// Only the start of a message: it ends in an open bracket and a space. The user of it appends the
// status and the closing bracket, so that 503 gives "(HTTP 503)".
inline constexpr std::string_view online_certificate_status = "Online brugcertificaat nog niet beschikbaar (HTTP ";
inline constexpr std::string_view certificate_interrupted = "Brugcertificaat onderbroken";
inline constexpr std::string_view certificate_too_large = "Brugcertificaat te groot";

// The certificate request.
inline constexpr std::string_view own_key_damaged = "Eigen brugsleutel beschadigd";
inline constexpr std::string_view request_failed = "Brugaanvraag mislukt";

// The assistant's event streams.
inline constexpr std::string_view assistant_answer_too_large = "Antwoord van Mirl is te groot.";

// The local API's server and routes.
inline constexpr std::string_view local_port_taken = "Poort voor lokale Mixlane is bezet";
inline constexpr std::string_view local_cannot_start = "Lokale Mixlane kan niet starten";
inline constexpr std::string_view local_interrupted = "Lokale Mixlane-verbinding onderbroken";
inline constexpr std::string_view use_get = "Gebruik GET";
inline constexpr std::string_view unknown_local_file = "Onbekend lokaal bestand";
inline constexpr std::string_view local_file_missing = "Lokaal bestand ontbreekt";
inline constexpr std::string_view file_type_invalid = "Bestandstype ongeldig";
inline constexpr std::string_view discovery_refused = "Lokale ontdekking niet toegestaan";
// Names two bridges in one text, so it does not say which of them is unavailable.
inline constexpr std::string_view no_bridge_available = "Mixlane- of Zezododa-brug niet beschikbaar";
inline constexpr std::string_view identity_unreadable = "Brugidentiteit niet leesbaar";
inline constexpr std::string_view local_session_invalid = "Lokale sessie ongeldig";
inline constexpr std::string_view too_many_web_connections = "Te veel webverbindingen";
inline constexpr std::string_view personal_link_required = "Persoonlijke appkoppeling vereist";
inline constexpr std::string_view profile_data_invalid = "Profielgegevens zijn ongeldig";
// For a session that was replaced or revoked, as opposed to local_session_invalid, which gives no
// such cause.
inline constexpr std::string_view local_session_replaced = "Lokale websessie is vervangen of ingetrokken";
inline constexpr std::string_view profile_request_aborted = "Profielaanvraag afgebroken";
inline constexpr std::string_view online_profile_answer_missing = "Online profielantwoord ontbreekt";

}  // namespace browser_bridge::messages
