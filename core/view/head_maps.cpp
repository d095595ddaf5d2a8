#include "core/view/head_maps.hpp"

namespace core::view {
namespace {

void add_heads(json::Object& into, const sync::Store& store) {
  for (const auto& [key, revisions] : store.revisions()) {
    json::Value ids = json::Value::array();
    for (const auto& head : sync::heads(revisions)) ids.push_back(head);
    into.insert_or_assign(key, std::move(ids));
  }
}

}  // namespace

json::Value head_map(const sync::Store& store) {
  json::Value map = json::Value::object();
  add_heads(map.get_ref<json::Object&>(), store);
  return map;
}

json::Value item_head_map(const library::Data& document) {
  json::Value map = json::Value::object();
  add_heads(map.get_ref<json::Object&>(), document.store);
  add_heads(map.get_ref<json::Object&>(), document.scopes.store);
  return map;
}

}  // namespace core::view
