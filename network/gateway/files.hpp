#pragma once
// The gateway's files in the application-data folder and the band identity
// it derives from peer.json. Readers take bytes with their limits and give
// a value or a reason; none of them writes.
//
// - gateway.json: {"enabled": bool, "id": UUID text}, at most 1,024 bytes,
//   both members required, no other and none twice; the array form
//   [enabled, id] too. Written compactly, "enabled" first.
// - gateway-client.json: {"password": 64 hex digits, "port": 1,024 to
//   65,535}, at most 2,048 bytes, other members ignored. Written 0600.
// - peer.json (read only, at most 65,536 bytes): "key" 64 hex digits, not
//   all zero; "name".

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.hpp"
#include "network/gateway/state.hpp"

namespace network::gateway {

inline constexpr std::size_t settings_limit = 1024;
inline constexpr std::size_t client_config_limit = 2048;
inline constexpr std::size_t peer_file_limit = 65536;

// The fixed 17-byte label before the band key in the group digest.
inline constexpr std::string_view group_label = "divadi gateway 1:";
static_assert(group_label.size() == 17);

// gateway.json in `data_dir`: missing gives a new id with the role off;
// messages "Bruginstellingen niet leesbaar", "... te groot", "...
// beschadigd", "Brugidentiteit ongeldig".
[[nodiscard]] core::Result<Settings> read_settings(const std::string& data_dir);
[[nodiscard]] core::Result<Settings> parse_settings(std::string_view text);
[[nodiscard]] std::string settings_text(const Settings& settings);

[[nodiscard]] std::string client_config_text(std::uint16_t port, std::string_view password);
// The proxy URL and the password, when `text` is a valid client config.
[[nodiscard]] std::optional<std::pair<std::string, std::string>> parse_client_config(std::string_view text);
// gateway-client.json of the setlist app's data folder (whichever process
// asks): none on any problem.
[[nodiscard]] std::optional<std::pair<std::string, std::string>> read_client_config();

[[nodiscard]] std::optional<BandIdentity> parse_band_identity(std::string_view peer_json);
[[nodiscard]] std::optional<BandIdentity> read_band_identity(const std::string& data_dir);

[[nodiscard]] bool is_hex_text(std::string_view text, std::size_t length);

}  // namespace network::gateway
