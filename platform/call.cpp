/*
 * Measures and joins the pieces of a reply, and finds the channel marker among a call's arguments.
 */
#include "platform/call.hpp"

namespace platform {

std::size_t ReplyText::size() const {
  std::size_t size = 0;
  for (const auto& piece : pieces) size += piece->size();
  return size;
}

std::string ReplyText::text() const {
  std::string out;
  out.reserve(size());
  for (const auto& piece : pieces) out += *piece;
  return out;
}

ReplyText reply_text(std::string text) { return {{std::make_shared<const std::string>(std::move(text))}}; }

// Looks at the top-level values only: a marker nested inside an argument's own object or array
// does not count.
bool names_channel(const core::json::Value& args) {
  if (!args.is_object()) return false;
  for (const auto& [name, value] : args.items())
    if (value.is_string() && value.get_ref<const std::string&>() == channel_marker) return true;
  return false;
}

}  // namespace platform
