#pragma once
// Absolute URLs read the way browsers read them (the WHATWG URL standard),
// as far as the program's address checks need: scheme, host, port, user
// info, path, and whether a query or fragment is present. Hosts keep non-
// ASCII text as it is and are never IDNA-mapped, so such a host never equals
// an ASCII one. Pure.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core::text {

struct UrlParts {
  std::string scheme;  // lower case
  bool special = false;
  // The rest is read for the special schemes (http, https, ws, wss, ftp)
  // only; another scheme's URL has an opaque origin.
  std::string host;                   // percent-decoded, ASCII lower case
  bool userinfo = false;              // a user name or password was given
  std::optional<std::uint16_t> port;  // none for the scheme's default port
  std::string path;                   // dot segments resolved, "\" read as "/"
  bool query = false;
  bool fragment = false;
};

// None for a text that is no absolute URL. Leading and trailing controls and
// spaces, and tabs and line breaks anywhere, are dropped first.
[[nodiscard]] std::optional<UrlParts> read_url(std::string_view text);

// The serialised origin: scheme, "://", host, and ":" and the port when the
// port is not the default; "null" for an opaque origin.
[[nodiscard]] std::string origin_of(const UrlParts& url);

}  // namespace core::text
