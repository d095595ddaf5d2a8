#include "core/agenda/feed_url.hpp"

#include <optional>
#include <string>

#include "core/agenda/messages.hpp"

namespace core::agenda {
namespace {

// The parts of an absolute URL that the feed rules look at.
struct UrlParts {
  std::string scheme;  // lower case
  std::string host;    // percent-decoded, ASCII lower case
  bool userinfo = false;
  std::optional<std::string> port;  // as written, without the default port
  bool fragment = false;
};

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_special(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "ws" || scheme == "wss" || scheme == "ftp";
}

// Browsers drop leading and trailing controls and spaces, and every tab and
// line break inside.
std::string cleaned(std::string_view text) {
  std::size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 0x20) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 0x20) --last;
  std::string out;
  for (char c : text.substr(first, last - first))
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return out;
}

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  c = lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// The host as browsers compare it, or none when it is no valid host.
// Non-ASCII hosts are kept as they are: they never equal the site host.
std::optional<std::string> host_of(std::string_view raw) {
  std::string host;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%' && i + 2 < raw.size() && hex_value(raw[i + 1]) >= 0 && hex_value(raw[i + 2]) >= 0) {
      c = static_cast<char>(hex_value(raw[i + 1]) * 16 + hex_value(raw[i + 2]));
      i += 2;
    }
    host.push_back(lower(c));
  }
  if (host.empty()) return std::nullopt;
  for (char c : host) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || std::string_view(" #%/:<>?@[\\]^|").find(c) != std::string_view::npos)
      return std::nullopt;
  }
  return host;
}

// Splits the authority of a special URL into user info, host and port.
bool read_authority(std::string_view authority, UrlParts& parts) {
  const auto at = authority.rfind('@');
  if (at != std::string_view::npos) {
    parts.userinfo = at > 0;
    authority.remove_prefix(at + 1);
  }
  const auto colon = authority.rfind(':');
  if (colon != std::string_view::npos) {
    const std::string_view digits = authority.substr(colon + 1);
    unsigned long port = 0;
    for (char c : digits) {
      if (!is_digit(c)) return false;
      port = port * 10 + static_cast<unsigned long>(c - '0');
      if (port > 65535) return false;
    }
    const bool default_port = port == 443 && parts.scheme == "https";
    if (!digits.empty() && !default_port) parts.port = std::string(digits);
    authority = authority.substr(0, colon);
  }
  auto host = host_of(authority);
  if (!host) return false;
  parts.host = std::move(*host);
  return true;
}

// None for a text that is no absolute URL.
std::optional<UrlParts> read_url(std::string_view text) {
  UrlParts parts;
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0 || !is_alpha(text[0])) return std::nullopt;
  for (char c : text.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    parts.scheme.push_back(lower(c));
  }
  std::string_view rest = text.substr(colon + 1);
  parts.fragment = rest.find('#') != std::string_view::npos;
  if (!is_special(parts.scheme)) return parts;  // a valid URL, but not one of ours
  while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
  const auto end = rest.find_first_of("/\\?#");
  if (!read_authority(rest.substr(0, end), parts)) return std::nullopt;
  return parts;
}

}  // namespace

Result<void> check_feed_url(std::string_view url) {
  if (url.size() > max_feed_url_bytes) return fail(messages::feed_address_too_long);
  const auto parts = read_url(cleaned(url));
  if (!parts) return fail(messages::feed_address_invalid);
  if (parts->scheme != "https" || parts->host != maker_site_host || parts->userinfo || parts->port || parts->fragment)
    return fail(messages::use_feed_of(maker_site_host));
  return ok();
}

}  // namespace core::agenda
