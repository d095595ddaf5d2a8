/*
 * Checks a feed address from the cheapest rule to the strictest and stops at the first one broken,
 * so an oversized text is refused before it is parsed.
 */
#include "core/agenda/feed_url.hpp"

#include "core/agenda/messages.hpp"
#include "core/text/url.hpp"

namespace core::agenda {

Result<void> check_feed_url(std::string_view url) {
  if (url.size() > max_feed_url_bytes) return fail(messages::feed_address_too_long);
  const auto parts = text::read_url(url);
  if (!parts) return fail(messages::feed_address_invalid);
  if (parts->scheme != "https" || parts->host != maker_site_host || parts->userinfo || parts->port || parts->fragment)
    return fail(messages::use_feed_of(maker_site_host));
  return ok();
}

}  // namespace core::agenda
