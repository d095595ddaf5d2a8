/*
 * Turns request fields into typed values, or into an empty result or a failure when they do not
 * read.
 */
#include "core/actions/request_readers.hpp"

#include "core/actions/messages.hpp"
#include "core/live/action_call.hpp"

namespace core::actions {

std::optional<std::optional<std::string>> optional_text_from_value(const json::Value& value) {
  // Fills the outer optional with an empty inner one; a plain nullopt here would mean "does not
  // read".
  if (value.is_null()) return std::optional<std::string>();
  const auto* text = value.get_ptr<const std::string*>();
  if (text == nullptr) return std::nullopt;
  return std::optional<std::string>(*text);
}

Result<sync::RevisionIds> read_heads(const json::Value& body) {
  const json::Value* member = live::body_member(body, "heads");
  // Absent and malformed heads end in the same message.
  auto heads = member != nullptr ? heads_from_value(*member) : std::nullopt;
  if (!heads) return fail(messages::revisions_missing);
  return std::move(*heads);
}

}  // namespace core::actions
