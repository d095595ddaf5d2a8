#include "core/view/head_maps.hpp"

#include <utility>
#include <vector>

namespace core::view {
namespace {

void add_heads(json::Object& into, const sync::Store& store) {
  for (const auto& [key, revisions] : store.revisions()) {
    json::Value ids = json::Value::array();
    for (const auto& head : sync::heads(revisions)) ids.push_back(head);
    into.insert_or_assign(key, std::move(ids));
  }
}

// The heads members of a store in key order, as the store keeps them.
std::vector<std::pair<const std::string*, const std::string*>> heads_members(const sync::Store& store) {
  std::vector<std::pair<const std::string*, const std::string*>> members;
  members.reserve(store.revisions().size());
  store.for_each_heads_member([&](const std::string& key, const std::string& heads) { members.emplace_back(&key, &heads); });
  return members;
}

void append_member(std::string& out, const std::string& heads) {
  if (out.back() != '{') out.push_back(',');
  out += heads;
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

void append_item_heads(std::string& out, const library::Data& document) {
  const auto shared = heads_members(document.store);
  const auto local = heads_members(document.scopes.store);
  std::size_t size = out.size() + 2;
  for (const auto* members : {&shared, &local})
    for (const auto& member : *members) size += member.second->size() + 1;
  out.reserve(size);
  auto a = shared.begin();
  auto b = local.begin();
  out.push_back('{');
  while (a != shared.end() || b != local.end()) {
    if (b == local.end() || (a != shared.end() && *a->first < *b->first)) {
      append_member(out, *a->second);
      ++a;
      continue;
    }
    if (a != shared.end() && *a->first == *b->first) ++a;  // the scope store's heads win
    append_member(out, *b->second);
    ++b;
  }
  out.push_back('}');
}

}  // namespace core::view
