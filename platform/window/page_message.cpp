/*
 * Turns the page's posted text into a command, its arguments and an optional channel number,
 * refusing bad input at the first check that fails.
 */
#include "platform/window/page_message.hpp"

#include "core/json/reader.hpp"
#include "platform/messages.hpp"

namespace platform::window {

core::Result<PageMessage> read_page_message(std::string_view text) {
  auto read = core::json::read(text, page_message_bytes);
  // Text over the size limit gets its own message, apart from malformed JSON.
  if (!read) return core::fail(read.error().over_limit ? messages::request_too_large : messages::request_not_json);
  auto& message = read.value();
  if (!message.is_object()) return core::fail(messages::request_not_object);

  const auto* command = core::json::text_member(message, "command");
  if (command == nullptr || command->empty()) return core::fail(messages::request_names_no_command);
  PageMessage out{*command, core::json::Value::object()};
  // The command table checks the arguments' kind and names its own message.
  if (const auto args = message.find("args"); args != message.end()) out.args = std::move(*args);
  // A channel such as -1 or "3" is not refused; the call just goes on without one.
  if (const auto channel = message.find("channel"); channel != message.end() && channel->is_number_unsigned())
    out.channel = channel->get<std::uint64_t>();
  return out;
}

}  // namespace platform::window
