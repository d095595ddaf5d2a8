#pragma once
// The Dutch messages of band sessions; they reach the user unchanged.

#include <string_view>

namespace peer::messages {

inline constexpr std::string_view identity_refused =
    "Apparaatidentiteit of protocol klopt niet (mogelijk gekopieerde appdata)";
inline constexpr std::string_view address_missing = "Netwerkadres ontbreekt";
inline constexpr std::string_view local_address_missing = "Lokaal adres ontbreekt";
inline constexpr std::string_view only_local_ipv4 = "Alleen lokale IPv4-verbindingen toegestaan";
inline constexpr std::string_view band_key_missing = "Bandcode ontbreekt";
inline constexpr std::string_view device_unreachable = "Apparaat niet bereikbaar";

}  // namespace peer::messages
