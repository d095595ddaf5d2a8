/*
 * Holds the fixed texts that the checks and the request functions return on failure. They are
 * views of literals, and callers copy them into a std::string for core::fail.
 */
#pragma once
// The Dutch messages of peer diagnostics; they reach the user unchanged.

#include <string_view>

namespace peer::support::messages {

inline constexpr std::string_view frame_invalid = "Peerdiagnosebericht ongeldig of te groot";
inline constexpr std::string_view frame_unencodable = "Diagnosebericht ongeldig";
// Also given when a diagnosis holds the band key, so the text does not tell that case apart.
inline constexpr std::string_view diagnosis_invalid = "Diagnosebericht ongeldig of te groot";

inline constexpr std::string_view ask_administrators_only = "Alleen Beheer kan peerdiagnose aanvragen";
inline constexpr std::string_view view_administrators_only = "Alleen Beheer kan peerdiagnose bekijken";
inline constexpr std::string_view member_invalid = "Bandlid ongeldig";
inline constexpr std::string_view device_invalid = "Kies een verbonden apparaat";
inline constexpr std::string_view link_paused = "Bandverbinding is gepauzeerd";
inline constexpr std::string_view device_not_found = "Apparaat niet gevonden";
inline constexpr std::string_view device_name_twice = "Apparaatnaam dubbel; kies het exacte apparaat";
inline constexpr std::string_view device_not_connected = "Apparaat is niet verbonden";
inline constexpr std::string_view choose_other_device = "Kies een ander verbonden apparaat";
// Given for an open request in either direction, so also while a peer's request waits here for an
// answer.
inline constexpr std::string_view request_running = "Er loopt al een peerdiagnoseverzoek op dit apparaat";
// The number is spelled out in the text, so it has to change together with `rate_limit`.
inline constexpr std::string_view hourly_limit = "Maximum van tien peerdiagnoseverzoeken per uur bereikt";
inline constexpr std::string_view request_not_found = "Peerdiagnoseverzoek niet gevonden";
// Covers an unknown id and a request made on this device as well.
inline constexpr std::string_view answer_too_late = "Diagnoseverzoek verlopen of al beantwoord";

}  // namespace peer::support::messages
