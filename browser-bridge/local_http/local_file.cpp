/*
 * Serves an embedded file for a request that no other handler took. The guard comes first, then
 * the method, then the path with its query cut off, so a refused caller learns nothing about which
 * files exist. The path is matched as sent and never decoded.
 */
#include "browser-bridge/local_http/local_file.hpp"

#include <algorithm>

#include "browser-bridge/local_http/guard.hpp"
#include "browser-bridge/messages.hpp"

namespace browser_bridge::local_http {

namespace {

namespace http = boost::beast::http;

// Compares whole segments: "/a/../b" splits into "", "a", ".." and is refused, while "/a..b"
// passes.
bool has_dot_dot_segment(std::string_view path) {
  for (;;) {
    const auto slash = path.find('/');
    if (path.substr(0, slash) == "..") return true;
    if (slash == std::string_view::npos) return false;
    path.remove_prefix(slash + 1);
  }
}

bool content_type_valid(std::string_view type) {
  return std::none_of(type.begin(), type.end(), [](char c) {
    // Where char is signed, a byte such as 0xC3 would be negative and count as a control character
    // without this cast.
    const auto u = static_cast<unsigned char>(c);
    // A line break in the value would end the header early; a tab is allowed in header values.
    return (u < 0x20 && c != '\t') || u == 0x7f;
  });
}

}  // namespace

bool file_path_allowed(std::string_view path) {
  return !path.starts_with("/local/") && path.find('%') == std::string_view::npos &&
         path.find('\\') == std::string_view::npos && !has_dot_dot_segment(path);
}

Response local_file(server::BridgeShared& bridge, http::verb method, std::string_view target, const Headers& headers,
                    std::uint64_t now) {
  if (const auto guarded = guard_request(bridge, headers, false, now); !guarded)
    return error_reply(403, guarded.error().message);
  if (method != http::verb::get && method != http::verb::head) return error_reply(405, messages::use_get);
  auto path = target.substr(0, target.find('?'));
  if (path.empty()) path = "/";
  if (!file_path_allowed(path)) return error_reply(404, messages::unknown_local_file);
  auto file = bridge.hooks->asset(path);
  if (!file) return error_reply(404, messages::local_file_missing);
  if (!content_type_valid(file->content_type)) return error_reply(500, messages::file_type_invalid);
  Response response{http::status::ok, 11};
  add_security_headers(response);
  response.set(http::field::content_type, file->content_type);
  // A HEAD gets the bytes here as well; the connection drops them once the length is set.
  response.body() = std::move(file->bytes);
  return response;
}

}  // namespace browser_bridge::local_http
