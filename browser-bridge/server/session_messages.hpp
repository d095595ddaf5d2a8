/*
 * Holds the fixed texts as views on literals, copied into a string where a step or reply needs its
 * own. The place of use decides the effect: a text given to `ended`, or failed with during
 * dispatch, closes the session, while one given to `refusal_text` goes out as an answer and the
 * session continues.
 */
#pragma once
// The Dutch messages of a browser session: the reasons it ends for and the
// refusals it answers with; they reach the browser unchanged.

#include <string_view>

#include "browser-bridge/messages.hpp"

namespace browser_bridge::messages {

// The socket.
inline constexpr std::string_view socket_closed = "Webverbinding gesloten";
// Also the reason `tick` gives when a serving session has been idle too long.
inline constexpr std::string_view socket_timed_out = "Webverbinding verlopen";
inline constexpr std::string_view socket_damaged = "Webverbinding beschadigd";
inline constexpr std::string_view text_messages_only = "Gebruik tekstberichten voor de webbrug";
inline constexpr std::string_view message_invalid = "Webbericht ongeldig";
// The handshake.
inline constexpr std::string_view local_sign_in_missing = "Lokale webaanmelding ontbreekt";
// For a first answer that is neither "pair" nor "auth".
inline constexpr std::string_view pair_first = "Koppel de webapp eerst";
inline constexpr std::string_view browser_access_missing = "Browsertoegang ontbreekt";
inline constexpr std::string_view key_proof_missing = "Bewijs van browsersleutel ontbreekt";
// Pairing by code.
inline constexpr std::string_view pairing_code_missing = "Koppelcode ontbreekt";
// Only for a token of the wrong length; a wrong code of the right length gets
// `pairing_code_expired`.
inline constexpr std::string_view pairing_code_invalid = "Koppelcode ongeldig";
// No code is pending at all.
inline constexpr std::string_view make_new_pairing_code = "Maak een nieuwe koppelcode in de native app";
// One text for an expired and for a wrong code, so the browser does not learn which it was.
inline constexpr std::string_view pairing_code_expired = "Koppelcode verlopen of ongeldig";
// The code already has a grant, and the browser id or key is not the one in it.
inline constexpr std::string_view pairing_code_used = "Deze code is al gebruikt door een ander apparaat";
inline constexpr std::string_view browser_identity_missing = "Browseridentiteit ontbreekt";
inline constexpr std::string_view browser_key_missing = "Browsersleutel ontbreekt";
inline constexpr std::string_view too_many_web_links = "Te veel webkoppelingen";
// Not a reason but the name recorded for a browser that gave none.
inline constexpr std::string_view default_device_name = "Webapparaat";
// Requests.
inline constexpr std::string_view sequence_missing = "Berichtvolgorde ontbreekt";
// Also covers an absent or different epoch.
inline constexpr std::string_view old_or_repeated = "Oud of herhaald webbericht geweigerd";
inline constexpr std::string_view request_id_invalid = "Berichtidentiteit ongeldig";
// Sent as a refusal when a repeated id has no stored reply.
inline constexpr std::string_view already_handled = "Deze opdracht is al verwerkt; haal de actuele toestand op.";
// Ends the session once it has used up its request ids.
inline constexpr std::string_view renew_connection = "Vernieuw de webverbinding; opdrachten worden niet herhaald";
// Also given for a path of 80 bytes or more.
inline constexpr std::string_view function_missing = "Webfunctie ontbreekt";
inline constexpr std::string_view body_not_object = "Webbericht moet een object zijn";
inline constexpr std::string_view assistant_context_in_body = "Mirl-context hoort in de berichtinhoud";
// Serves the activity stamp as well as the routes.
inline constexpr std::string_view route_interrupted = "Brugtaak onderbroken";
// Member profiles.
inline constexpr std::string_view profile_message_invalid = "Profielbericht ongeldig";
inline constexpr std::string_view snapshot_other_member = "Profielsnapshot hoort bij een andere persoonlijke gebruiker";
inline constexpr std::string_view snapshot_invalid = "Profielsnapshot ongeldig";
inline constexpr std::string_view setlist_profile_personal = "Vivovazudiriroz vereist een persoonlijke koppeling";
inline constexpr std::string_view local_ticket_missing = "Lokaal Dovarozozirozu ontbreekt";
inline constexpr std::string_view local_ticket_invalid = "Lokaal Dovarozozirozu ongeldig";
inline constexpr std::string_view ticket_other_link = "Dovarozozirozu hoort niet bij deze eigen webkoppeling";
inline constexpr std::string_view mix_profile_own_member = "Mixprofiel vereist de eigen gekoppelde gebruiker";
inline constexpr std::string_view no_profile_exchange = "App heeft geen persoonlijke profieluitwisseling";
inline constexpr std::string_view profile_exchange_interrupted = "Profieluitwisseling afgebroken";
inline constexpr std::string_view profile_request_interrupted = "Profielverzoek afgebroken";
// Replaces the reply to a cloud profile request; the session goes on.
inline constexpr std::string_view profile_answer_too_large = "Profielantwoord is te groot";

}  // namespace browser_bridge::messages
