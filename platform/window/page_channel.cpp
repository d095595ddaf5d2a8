/*
 * Delivers a call's messages by running a script in the page, and remembers the first failure.
 */
#include "platform/window/page_channel.hpp"

#include "core/json/canonical.hpp"

namespace platform::window {

// Number 7 with text `hi` gives `window.DivadiNative.deliver(7,"hi")`.
std::string delivery_script(std::uint64_t number, std::string_view text) {
  std::string script = "window.DivadiNative.deliver(";
  core::json::append_unsigned(script, number);
  script += ",";
  // A JSON string is a JavaScript string literal.
  core::json::append_string(script, text);
  script += ")";
  return script;
}

bool PageChannel::send(std::string text) {
  if (gone_.load()) return false;
  // An empty runner counts as a failed delivery.
  const bool delivered = run_ && run_(delivery_script(number_, text));
  if (!delivered) gone_.store(true);
  return delivered;
}

}  // namespace platform::window
