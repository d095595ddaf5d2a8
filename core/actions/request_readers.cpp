#include "core/actions/request_readers.hpp"

#include "core/actions/messages.hpp"
#include "core/live/action_call.hpp"

namespace core::actions {

std::optional<sync::RevisionIds> heads_from_value(const json::Value& value) {
  if (!value.is_array()) return std::nullopt;
  sync::RevisionIds heads;
  for (const auto& element : value) {
    const auto* text = element.get_ptr<const std::string*>();
    if (text == nullptr) return std::nullopt;
    heads.insert(*text);
  }
  return heads;
}

std::optional<HeadsMap> json_object_map_from_value(const json::Value& value) {
  if (!value.is_object()) return std::nullopt;
  HeadsMap map;
  for (const auto& [key, member] : value.items()) {
    auto heads = heads_from_value(member);
    if (!heads) return std::nullopt;
    map.emplace(key, std::move(*heads));
  }
  return map;
}

std::optional<std::optional<std::string>> optional_text_from_value(const json::Value& value) {
  if (value.is_null()) return std::optional<std::string>();
  const auto* text = value.get_ptr<const std::string*>();
  if (text == nullptr) return std::nullopt;
  return std::optional<std::string>(*text);
}

Result<sync::RevisionIds> read_heads(const json::Value& body) {
  const json::Value* member = live::body_member(body, "heads");
  auto heads = member != nullptr ? heads_from_value(*member) : std::nullopt;
  if (!heads) return fail(messages::revisions_missing);
  return std::move(*heads);
}

}  // namespace core::actions
