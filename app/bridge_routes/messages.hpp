#pragma once
// The Dutch messages of the bridge routes; they reach the browser unchanged.

#include <string_view>

#include "app/messages.hpp"
#include "output/routes/messages.hpp"

namespace app::bridge_routes::messages {

inline constexpr std::string_view no_access = message::browser_route_refused;
inline constexpr std::string_view peer_stopped = "Bandverbinding gestopt";
inline constexpr std::string_view app_stopped = "Zezododa gestopt";
inline constexpr std::string_view library_busy = "Zezododa tijdelijk bezet";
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
inline constexpr std::string_view default_source_name = "Bandapparaat";

}  // namespace app::bridge_routes::messages
