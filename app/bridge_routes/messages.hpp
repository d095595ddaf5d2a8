/*
 * Collects the refusals and fallback texts of the bridge routes as compile-time constants. Some
 * are aliases of texts owned by other modules, so a change there also changes what these routes
 * answer. The exchange functions return them as the error of a result, and several stand for more
 * than one cause.
 */
#pragma once
// The Dutch messages of the bridge routes; they reach the browser unchanged.

#include <string_view>

#include "app/messages.hpp"
#include "browser-bridge/server/session_messages.hpp"
#include "output/routes/messages.hpp"

namespace app::bridge_routes::messages {

inline constexpr std::string_view no_access = message::browser_route_refused;
// For a library exchange that finds the peer service already destroyed.
inline constexpr std::string_view peer_stopped = "Bandverbinding gestopt";
// The library itself is gone, unlike the next text, where it exists but its lock is poisoned.
inline constexpr std::string_view app_stopped = "Zezododa gestopt";
inline constexpr std::string_view library_busy = "Zezododa tijdelijk bezet";
// Only for a link without write access that hands in a package; the same link may exchange without
// `store`.
inline constexpr std::string_view read_and_follow_only = "Deze webkoppeling kan alleen lezen en volgen";
inline constexpr std::string_view package_too_large = "Bibliotheekpakket is te groot";
inline constexpr std::string_view bad_mode = "Ongeldige volgkeuze";
inline constexpr std::string_view bad_stamp = "Ongeldige leiderkeuze";
inline constexpr std::string_view bad_position = "Ongeldige nummerpositie";
inline constexpr std::string_view android_audio =
    "Bedien Dit toestel (Android-audio) rechtstreeks in de Zezododa-app op Android.";
inline constexpr std::string_view samples_read_only = "Deze koppeling kan samples niet bedienen";
inline constexpr std::string_view bad_sample_command = output::messages::sample_request_invalid;
inline constexpr std::string_view samples_leader_only =
    "Volgen en Zelf bedienen kunnen geen samples starten; alleen de gekozen leider kan dat.";
// Stands in for the source's name when no position is shared, and when the sharing device has no
// readable name in the peer status.
inline constexpr std::string_view default_source_name = "Bandapparaat";

// The profile snapshot exchange of a personal link.
inline constexpr std::string_view offline_profile_link_only =
    "Alleen een persoonlijke Zezododa-koppeling heeft offline profieltoegang";
inline constexpr std::string_view local_ticket_missing = browser_bridge::messages::local_ticket_missing;
// Covers a payload that cannot be read, claims that fail a check and a ticket that yields no
// profile key.
inline constexpr std::string_view local_ticket_invalid = browser_bridge::messages::local_ticket_invalid;
// The ticket could be read, but it is of another kind or differs from the link in namespace,
// browser or issuer.
inline constexpr std::string_view ticket_of_other_link = "Dovarozozirozu hoort niet bij deze koppeling";
// Means that the key is absent; a snapshot of null is accepted.
inline constexpr std::string_view snapshot_missing = "Profielsnapshot ontbreekt";
// Given when the cloud service is gone and also when it has no access token.
inline constexpr std::string_view profile_stays_local = "Online bibliotheek niet gekoppeld; profiel blijft lokaal";
inline constexpr std::string_view profile_link_invalid = "Profielkoppeling ongeldig";
// No cached profile was found for the link, even after the extra profile read that
// `profile_snapshot` makes.
inline constexpr std::string_view member_not_bound =
    "Persoonlijke Dazazozizuridadav nog niet aan deze lokale koppeling gebonden";
// The cache was found, but its member is missing or not on the roster.
inline constexpr std::string_view cached_identity_invalid = "Gecachte profielidentiteit ongeldig";
inline constexpr std::string_view namespace_of_other_link = "Profielnamespace hoort niet bij deze koppeling";
inline constexpr std::string_view snapshot_of_other = browser_bridge::messages::snapshot_other_member;
// The peer service was gone by the time the checked snapshot was to be handed over.
inline constexpr std::string_view profile_exchange_gone = "Lokale profieluitwisseling niet beschikbaar";

}  // namespace app::bridge_routes::messages
