#pragma once
// The text the desktop page posts to the window's message handler for one
// native call: {"command": "<name>", "args": {...}}.
//
// The page is our own, but its text is still outside input to the native
// side: it is size-checked before it is read and refused with a Dutch
// message when it is not such an object.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace platform::window {

// The same room as the IPC stand-in gives a command's arguments (a 6 MiB
// sync package sent as a JSON string), plus the envelope.
inline constexpr std::size_t page_message_bytes = 16 * 1024 * 1024 + 1024;

struct PageMessage {
  std::string command;
  core::json::Value args;  // an empty object when the page sent none
};

[[nodiscard]] core::Result<PageMessage> read_page_message(std::string_view text);

}  // namespace platform::window
