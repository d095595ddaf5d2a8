#include "core/view/head_maps.hpp"

#include <utility>
#include <vector>

#include "core/sync/chunk_texts.hpp"

namespace core::view {
namespace {

void add_heads(json::Object& into, const sync::Store& store) {
  for (const auto& [key, revisions] : store.revisions()) {
    json::Value ids = json::Value::array();
    for (const auto& head : sync::heads(revisions)) ids.push_back(head);
    into.insert_or_assign(key, std::move(ids));
  }
}

using HeadsMembers = std::vector<std::pair<const std::string*, const std::string*>>;

// The heads members of a store in key order, as the store keeps them.
HeadsMembers heads_members(const sync::Store& store) {
  HeadsMembers members;
  members.reserve(store.revisions().size());
  store.for_each_heads_member(
      [&](const std::string& key, const std::string& heads) { members.emplace_back(&key, &heads); });
  return members;
}

void append_member(std::string& out, const std::string& heads) {
  if (out.back() != '{') out.push_back(',');
  out += heads;
}

// A chunk's heads members, written from its own items: listing the store's
// kept heads to find them walked every item of the store for each new
// chunk, a walk longer than writing the chunk's hundred or so.
std::string chunk_heads(const sync::Revisions::Chunk& chunk) {
  std::string text;
  for (const auto& [key, revisions] : chunk) {
    if (!text.empty()) text.push_back(',');
    sync::append_heads_member(text, key, revisions);
  }
  return text;
}

// The members of a chunk with those of the scope store among them: its
// heads win where both hold a key.
void append_merged(std::string& out, const sync::Revisions::Chunk& chunk, const HeadsMembers& local,
                   HeadsMembers::const_iterator& b) {
  std::string member;
  for (const auto& [key, revisions] : chunk) {
    while (b != local.end() && *b->first < key) append_member(out, *(b++)->second);
    if (b != local.end() && *b->first == key) {
      append_member(out, *(b++)->second);
      continue;
    }
    member.clear();
    sync::append_heads_member(member, key, revisions);
    append_member(out, member);
  }
}

// At most what `append_item_heads` writes: grown by doubling, the heads of
// thousands of items were copied and faulted in anew at each step.
std::size_t item_heads_bound(const std::vector<ChunkHeads>& chunks, const HeadsMembers& local) {
  std::size_t size = 2;
  for (const ChunkHeads& heads : chunks) size += heads.text.size() + 1;
  for (const auto& member : local) size += member.second->size() + 1;
  return size;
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

void refresh_chunk_heads(const sync::Store& store, std::vector<ChunkHeads>& kept) {
  sync::refresh_by_chunk(store.revisions(), kept, chunk_heads);
}

void append_item_heads(std::string& out, const library::Data& document, const std::vector<ChunkHeads>& chunks) {
  const auto local = heads_members(document.scopes.store);
  auto b = local.begin();
  out.reserve(out.size() + item_heads_bound(chunks, local));
  out.push_back('{');
  for (const ChunkHeads& heads : chunks) {
    const sync::Revisions::Chunk& chunk = *heads.chunk;
    const std::string& first = chunk.begin()->first;
    while (b != local.end() && *b->first < first) append_member(out, *(b++)->second);
    if (b != local.end() && *b->first <= chunk.rbegin()->first) append_merged(out, chunk, local, b);
    else append_member(out, heads.text);
  }
  while (b != local.end()) append_member(out, *(b++)->second);
  out.push_back('}');
}

}  // namespace core::view
