#pragma once
// The support command's texts.

#include <string_view>

namespace app::support::messages {

inline constexpr std::string_view not_ready = "Zezododa is nog niet gereed";
inline constexpr std::string_view choose_name = "Kies eerst je naam";
inline constexpr std::string_view invalid_request = "Ongeldige hulpvraag";
inline constexpr std::string_view unknown_field = "Onbekend diagnoseveld";
inline constexpr std::string_view unknown_action = "Onbekende diagnoseactie";
inline constexpr std::string_view device_missing = "Toestel ontbreekt";
inline constexpr std::string_view request_missing = "Verzoek ontbreekt";
inline constexpr std::string_view choose_send = "Kies Sturen of Niet nu";
// The only log line of a sibling app that did not answer; its own error is
// not kept.
inline constexpr std::string_view sibling_unreachable =
    "App niet actief of nog niet bereikbaar; geïnstalleerde versie onbekend.";

}  // namespace app::support::messages
