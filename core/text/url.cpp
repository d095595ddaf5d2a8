/*
 * Turns an absolute URL text into its parts and writes an origin back from them. read_url cleans
 * the text and checks the scheme, then cuts off fragment and query before it looks for authority
 * and path. The scheme has to be stored before read_authority runs, which drops the scheme's
 * default port. A scheme without a default port skips all of that and has the origin "null".
 */
#include "core/text/url.hpp"

#include <vector>

#include "core/text/ascii.hpp"
#include "core/text/hex.hpp"

namespace core::text {
namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Doubles as the list of special schemes: read_url calls a scheme special when it has a port here.
// Expects lower case.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

// Browsers drop leading and trailing controls and spaces, and every tab and
// line break inside.
std::string cleaned(std::string_view text) {
  // Bytes are compared as unsigned char: where char is signed, a non-ASCII byte is negative and
  // would be trimmed as a control.
  std::size_t first = 0, last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 0x20) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 0x20) --last;
  std::string out;
  for (char c : text.substr(first, last - first))
    if (c != '\t' && c != '\n' && c != '\r') out.push_back(c);
  return out;
}

// The host as browsers compare it, or none when it is no valid host.
std::optional<std::string> host_of(std::string_view raw) {
  std::string host;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    char c = raw[i];
    if (c == '%' && i + 2 < raw.size() && hex_digit(raw[i + 1]) >= 0 && hex_digit(raw[i + 2]) >= 0) {
      c = static_cast<char>(hex_digit(raw[i + 1]) * 16 + hex_digit(raw[i + 2]));
      i += 2;
    }
    host.push_back(ascii::to_lower(c));
  }
  if (host.empty()) return std::nullopt;
  // Checked after decoding, so "a%2Fb" is refused just as a bare "/" would be, and a "%" left
  // undecoded is refused too.
  for (char c : host) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f || std::string_view(" #%/:<>?@[\\]^|").find(c) != std::string_view::npos)
      return std::nullopt;
  }
  return host;
}

// Splits the authority of a special URL into user info, host and port.
bool read_authority(std::string_view authority, UrlParts& parts) {
  // The last "@" counts: "a@b@c" has the host "c". User info goes first, so that a colon in a
  // password is not taken for the port's.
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
      // Tested at each digit, so a long run of digits cannot overflow.
      if (port > 65535) return false;
    }
    if (!digits.empty() && port != default_port(parts.scheme)) parts.port = static_cast<std::uint16_t>(port);
    authority = authority.substr(0, colon);
  }
  auto host = host_of(authority);
  if (!host) return false;
  parts.host = std::move(*host);
  return true;
}

bool is_dot(std::string_view segment) { return segment == "." || segment == "%2e" || segment == "%2E"; }

bool is_double_dot(std::string_view segment) {
  std::string folded;
  for (char c : segment) folded.push_back(ascii::to_lower(c));
  return folded == ".." || folded == ".%2e" || folded == "%2e." || folded == "%2e%2e";
}

// The path of a special URL ("\" already read as "/"), its dot segments
// resolved; "/" when it is empty.
std::string resolved_path(std::string_view raw) {
  std::vector<std::string_view> segments;
  if (!raw.empty()) raw.remove_prefix(1);  // the "/" that starts every path
  while (true) {
    const auto slash = raw.find('/');
    const std::string_view segment = raw.substr(0, slash);
    const bool last = slash == std::string_view::npos;
    // "/a/b/../c" drops "b" and gives "/a/c"; at the root there is nothing to drop. A dot segment
    // at the end leaves an empty one, which keeps the closing slash: "/a/b/.." gives "/a/".
    if (is_double_dot(segment)) {
      if (!segments.empty()) segments.pop_back();
      if (last) segments.emplace_back();
    } else if (is_dot(segment)) {
      if (last) segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
    if (last) break;
    raw.remove_prefix(slash + 1);
  }
  std::string path;
  for (const auto segment : segments) path.append("/").append(segment);
  return path.empty() ? "/" : path;
}

}  // namespace

std::optional<UrlParts> read_url(std::string_view input) {
  std::string text = cleaned(input);
  UrlParts parts;
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon == 0 || !is_alpha(text[0])) return std::nullopt;
  for (char c : text.substr(0, colon)) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    parts.scheme.push_back(ascii::to_lower(c));
  }
  std::string_view rest = std::string_view(text).substr(colon + 1);
  // Found before the query, so a "?" inside the fragment does not count as one.
  const auto hash = rest.find('#');
  parts.fragment = hash != std::string_view::npos;
  parts.special = default_port(parts.scheme).has_value();
  if (!parts.special) return parts;  // a valid URL with an opaque origin
  rest = rest.substr(0, hash);
  const auto question = rest.find('?');
  parts.query = question != std::string_view::npos;
  // A copy to rewrite "\" in; `address` points into it until the path is built.
  std::string before_query(rest.substr(0, question));
  for (char& c : before_query)
    if (c == '\\') c = '/';
  std::string_view address = before_query;
  while (!address.empty() && address.front() == '/') address.remove_prefix(1);
  const auto path_start = address.find('/');
  if (!read_authority(address.substr(0, path_start), parts)) return std::nullopt;
  parts.path = resolved_path(path_start == std::string_view::npos ? "" : address.substr(path_start));
  return parts;
}

std::string origin_of(const UrlParts& url) {
  if (!url.special) return "null";
  std::string origin = url.scheme + "://" + url.host;
  if (url.port) origin += ':' + std::to_string(*url.port);
  return origin;
}

}  // namespace core::text
