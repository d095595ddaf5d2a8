#pragma once
// The front end's files, carried in the program as plain bytes.
//
// `embedded_asset` answers the LAN copy (what the browser bridge serves);
// `desktop_asset` the desktop copy that the window and the headless stand-in
// show. Both match the path byte for byte: no percent decoding, no query or
// fragment, no `.` or `..` handling; "/" is "/index.html". Every call
// returns a fresh copy.

#include <optional>
#include <string_view>

#include "platform/web_file.hpp"

namespace app::webui {

[[nodiscard]] std::optional<platform::WebFile> embedded_asset(std::string_view path);
[[nodiscard]] std::optional<platform::WebFile> desktop_asset(std::string_view path);

}  // namespace app::webui
