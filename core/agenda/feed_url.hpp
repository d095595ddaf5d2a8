#pragma once
// Which addresses may be linked and fetched as the band's agenda feed: only
// the maker's own HTTPS feed, so a library never makes a device fetch from
// a host that a sync package or a user pasted in.

#include <cstddef>
#include <string_view>

#include "core/result.hpp"

namespace core::agenda {

// The maker's web-site host (a placeholder until the real site is known).
inline constexpr std::string_view maker_site_host = "www.divadi.example";
inline constexpr std::size_t max_feed_url_bytes = 2048;

// Nothing for an allowed address: an absolute URL (read the way browsers
// read one) with the scheme https, the site host in any case, no user name
// or password, no port but the scheme's own 443, and no fragment. Else, in
// this order: "Agenda-adres is te lang" above 2,048 bytes, "Agenda-adres
// ongeldig" for a text that is no URL, "Gebruik de HTTPS-agendafeed van "
// and the site host for any other rule broken.
[[nodiscard]] Result<void> check_feed_url(std::string_view url);

}  // namespace core::agenda
