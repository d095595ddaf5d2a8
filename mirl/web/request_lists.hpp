#pragma once
// The method and path combinations that may reach the assistant service.
// Paths are relative to the service's base path ("" is the base path
// itself); methods compare exactly, paths whole, and a conversation or
// memory id is a UUID text (mirl/web/shapes.hpp).

#include <string_view>

namespace mirl::web {

// What the desktop front end may ask without a requester key.
[[nodiscard]] bool is_desktop_request(std::string_view method, std::string_view path);

// What work caused by a LAN browser may ask.
[[nodiscard]] bool is_browser_request(std::string_view method, std::string_view path);

}  // namespace mirl::web
