#pragma once
// Which addresses may be linked and fetched as the band's agenda feed: only
// the maker's own HTTPS feed, so a library never makes a device fetch from
// a host that a sync package or a user pasted in.

#include <cstddef>
#include <string_view>

#include "core/maker_origin.hpp"
#include "core/result.hpp"

namespace core::agenda {

// The feed lies on the maker's host, the only one the gateway lets through.
inline constexpr std::string_view maker_site_host = maker_host;
inline constexpr std::size_t max_feed_url_bytes = 2048;

// Nothing for an allowed address: an absolute URL (read the way browsers
// read one) with the scheme https, the site host in any case, no user name
// or password, no port but the scheme's own 443, and no fragment. Else, in
// this order: "Agenda-adres is te lang" above 2,048 bytes, "Agenda-adres
// ongeldig" for a text that is no URL, "Gebruik de HTTPS-agendafeed van "
// and the site host for any other rule broken.
[[nodiscard]] Result<void> check_feed_url(std::string_view url);

}  // namespace core::agenda
