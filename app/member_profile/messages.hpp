/*
 * Holds the fixed texts with which the profile checks refuse a request, and those for the exchange
 * with the web service. Two are aliases of the bridge's own messages, so an edit there changes
 * them here as well.
 */
#pragma once
// The Dutch messages of the member-profile endpoint; they reach the front end
// unchanged.

#include <string_view>

#include "browser-bridge/messages.hpp"

namespace app::member_profile::messages {

// Who is asking.
inline constexpr std::string_view member_missing = "Persoonlijke profielgebruiker ontbreekt";
inline constexpr std::string_view ticket_invalid = browser_bridge::messages::ticket_invalid;
// Covers a ticket for another namespace as well as one whose service, member or write right does
// not fit.
inline constexpr std::string_view ticket_other_profile = "Lokaal ticket hoort niet bij dit profiel";

// The request.
inline constexpr std::string_view request_invalid = "Ongeldig profielverzoek";
inline constexpr std::string_view method_missing = "Profielhandeling ontbreekt";
// Also the answer to a known method with the wrong members: a GET that carries a body gets this
// text.
inline constexpr std::string_view only_get_and_put = "Alleen GET en PUT zijn beschikbaar voor persoonlijke profielen";
// For a tag without its quotes, such as a bare 12; a quoted tag with wrong contents, such as
// "12a", gets if_match_invalid.
inline constexpr std::string_view if_match_unquoted = "If-Match moet een geciteerde revisie bevatten";
inline constexpr std::string_view if_match_invalid = browser_bridge::messages::profile_if_match;
// The size is that of the body written as compact JSON, not of the request as it arrived.
inline constexpr std::string_view data_too_large = "Profielgegevens zijn te groot";
// Shared by a malformed token and a member name that is too long.
inline constexpr std::string_view identity_invalid = "Profielidentiteit of online koppeling ongeldig";

// The exchange with the web service.
inline constexpr std::string_view client_failed = "Profielverbinding kon niet starten";
inline constexpr std::string_view put_unreachable = "Online profielopslag niet bereikbaar";
inline constexpr std::string_view get_unreachable =
    "Online profielopslag niet bereikbaar; lokale instellingen behouden";
inline constexpr std::string_view offline_reply = "Offline; opgeslagen rechten blijven behouden";
inline constexpr std::string_view answer_broken = "Online profielantwoord onderbroken";
inline constexpr std::string_view answer_too_large = "Online profielantwoord is te groot";
inline constexpr std::string_view answer_invalid = "Online profielantwoord is ongeldig";
inline constexpr std::string_view profile_of_other = "Online profiel hoort bij een andere gebruiker of brug";
inline constexpr std::string_view answer_of_other = "Online profielantwoord hoort bij een andere gebruiker of brug";

}  // namespace app::member_profile::messages
