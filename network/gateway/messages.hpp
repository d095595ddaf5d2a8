#pragma once
// The Dutch messages of this folder, shown to the user unchanged: each text is
// written here once and used by name, so that it cannot drift between uses.

#include <string_view>

namespace network::gateway::messages {

// The bridge's settings file.
inline constexpr std::string_view settings_damaged = "Bruginstellingen beschadigd";
inline constexpr std::string_view settings_unreadable = "Bruginstellingen niet leesbaar";
inline constexpr std::string_view settings_too_large = "Bruginstellingen te groot";
inline constexpr std::string_view bridge_identity_invalid = "Brugidentiteit ongeldig";

// Starting the client and its tunnels.
inline constexpr std::string_view client_not_started = "Lokale online client kon niet starten";
inline constexpr std::string_view tunnel_closed = "Tunnel gesloten";
inline constexpr std::string_view band_link_missing = "Bandkoppeling ontbreekt";
inline constexpr std::string_view connection_closed = "Verbinding gesloten";

}  // namespace network::gateway::messages
