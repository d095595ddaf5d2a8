#pragma once
// Where the desktop page lives: the custom scheme `divadi` on the host
// `localhost`. The web view opens nothing else.

#include <string_view>

namespace platform::window {

inline constexpr const char* page_scheme = "divadi";
// The origin of the page and its files in the web view.
inline constexpr std::string_view page_origin = "divadi://localhost";

// True for addresses of the app's own pages and files: the page origin
// followed by a path. A longer host or user info after the origin is
// another address.
[[nodiscard]] constexpr bool is_page_address(std::string_view uri) {
  return uri.size() > page_origin.size() && uri.starts_with(page_origin) && uri[page_origin.size()] == '/';
}

}  // namespace platform::window
