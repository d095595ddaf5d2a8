#pragma once
// The text the desktop page posts to the window's message handler for one
// native call: {"command": "<name>", "args": {...}}, with "channel": <n>
// when an argument is the page's channel number n (a streaming command's).
//
// The page is our own, but its text is still outside input to the native
// side: it is size-checked before it is read and refused with a Dutch
// message when it is not such an object.

#include <cstddef>
#include <cstdint>
#include <optional>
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
  // The page's number of the call's channel; none when it sent no number.
  std::optional<std::uint64_t> channel;
};

[[nodiscard]] core::Result<PageMessage> read_page_message(std::string_view text);

}  // namespace platform::window
