#pragma once
// The fixed values of the online link: the web service's address and the
// forms of the texts it hands out. They are the maker's, the same on every
// device, and derive from the one maker origin.

#include <cstddef>
#include <string_view>

#include "core/maker_origin.hpp"
#include "network/band_code.hpp"
#include "network/suite/members.hpp"

namespace cloud {

inline constexpr std::string_view service_origin = core::maker_origin;
inline constexpr std::string_view service_host = core::maker_host;
inline constexpr std::string_view base_path = "/api/bandapp/v1/";
// Where the band's online agenda page hands out device codes.
inline constexpr std::string_view device_code_page = "/bandagenda/app";

// The versioned tag of the online link: the first field of a device code
// and the manifest's protocol.
inline constexpr std::string_view cloud_tag = network::suite::online_version_tag;
// The device token: this prefix, then 64 lower-case hexadecimal digits.
inline constexpr std::string_view token_prefix = "divadi_token1_";
inline constexpr std::size_t token_length = 78;
// The band link's code: the peer service's band code prefix, then 64
// lower-case hexadecimal digits, not all zero.
inline constexpr std::string_view band_code_prefix = network::band_code_prefix;
inline constexpr std::string_view agenda_protocol = "divadi-agenda-1";

inline constexpr std::string_view user_agent = "DIVADI-Zezododa/0.9.23";
inline constexpr long connect_timeout_ms = 8'000;
inline constexpr long request_timeout_ms = 18'000;

inline constexpr std::size_t settings_file_most = 2'048;
inline constexpr std::size_t snapshot_most = 6'291'456;
inline constexpr std::size_t manifest_reply_most = 262'144;
inline constexpr std::size_t small_reply_most = 4'096;
inline constexpr std::size_t pairing_reply_most = 2'048;
inline constexpr std::size_t agenda_reply_most = 3'145'728;
inline constexpr std::size_t manifest_devices_most = 128;
inline constexpr std::size_t device_name_most = 80;

static_assert(token_prefix.size() == 14 && band_code_prefix.size() == 14);

}  // namespace cloud
