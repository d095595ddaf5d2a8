/*
 * Converts between JSON and the sets of revision ids, failing as a whole: one member that does not
 * read leaves no map at all, so a caller never gets part of the heads.
 */
#include "core/sync/heads_value.hpp"

namespace core::sync {

std::optional<RevisionIds> heads_from_value(const json::Value& value) {
  if (!value.is_array()) return std::nullopt;
  // An empty array gives an empty set, which differs from none: it reads as no heads. For example
  // ["b","a","b"] gives {a, b}.
  RevisionIds heads;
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

json::Read<HeadsMap> heads_map_from_value(const json::Value& value, const json::Annotations* notes) {
  auto map = json_object_map_from_value(value);
  // The reason for the failure is lost here, so the error is the same for a wrong outer value and
  // a wrong member.
  if (!map) return unexpected(json::value_error(value, notes, "expected an object of revision id lists"));
  return std::move(*map);
}

json::Value heads_map_to_value(const HeadsMap& heads) {
  json::Value out = json::Value::object();
  for (const auto& [key, ids] : heads) {
    json::Value list = json::Value::array();
    for (const auto& id : ids) list.push_back(id);
    out[key] = std::move(list);
  }
  return out;
}

}  // namespace core::sync
