#include "platform/window/page_message.hpp"

#include "core/json/reader.hpp"

namespace platform::window {

core::Result<PageMessage> read_page_message(std::string_view text) {
  auto read = core::json::read(text, page_message_bytes);
  if (!read) return core::fail(read.error().over_limit ? "Verzoek is te groot" : "Verzoek is geen geldige JSON");
  auto& message = read.value();
  if (!message.is_object()) return core::fail("Verzoek moet een JSON-object zijn");

  const auto* command = core::json::text_member(message, "command");
  if (command == nullptr || command->empty()) return core::fail("Verzoek noemt geen opdracht");
  PageMessage out{*command, core::json::Value::object()};
  // The command table checks the arguments' kind and names its own message.
  if (const auto args = message.find("args"); args != message.end()) out.args = std::move(*args);
  return out;
}

}  // namespace platform::window
