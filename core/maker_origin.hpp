#pragma once
// The maker's one origin. The web service, the site, the band's agenda feed
// and the update files all live there, and the gateway proxy tunnels only to
// its host, so every address the program builds for the maker derives from
// these two values (a placeholder for the maker's own domain).

#include <string_view>

namespace core {

inline constexpr std::string_view maker_host = "divadi.nl";
inline constexpr std::string_view maker_origin = "https://divadi.nl";

static_assert(maker_origin.substr(8) == maker_host);

}  // namespace core
