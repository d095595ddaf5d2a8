#include "core/view/head_maps.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json/canonical.hpp"

#include "core/tests/sync/item_values.hpp"

namespace core {
namespace {

using json::Value;
using sync::fixtures::put;

Value heads_of(const sync::Store& store, const std::string& key) {
  return Value(sync::item_heads(store.revisions(), key));
}

// Both stores' keys with their heads; a key in both takes the scope store's.
TEST(HeadMaps, BothStores) {
  library::Data document = library::first_start_document("pc-1");
  put(document.store, "song:a", Value(1), "pc:w1-0");
  put(document.store, "song:a", Value(2), "tab:w1-0");
  put(document.store, "set:x", Value(1));
  put(document.scopes.store, "set:x", Value(2));
  put(document.scopes.store, "scope_user:p", std::nullopt);
  const Value local = {{"scope_user:p", heads_of(document.scopes.store, "scope_user:p")},
                       {"set:x", heads_of(document.scopes.store, "set:x")}};
  EXPECT_EQ(view::head_map(document.scopes.store), local);
  Value both = local;
  both["song:a"] = heads_of(document.store, "song:a");
  EXPECT_EQ(view::item_head_map(document), both);
  EXPECT_NE(both["set:x"], heads_of(document.store, "set:x"));
  EXPECT_EQ(both["song:a"].size(), 2u);
  EXPECT_LT(both["song:a"][0].get<std::string>(), both["song:a"][1].get<std::string>());
}

// The text from kept chunk texts equals that of the map while songs change,
// with scope-store keys before, among and after the library's, one of them
// also a library key.
TEST(HeadMaps, TextFromKeptChunks) {
  library::Data document = library::first_start_document("pc-1");
  for (int n = 100; n < 400; ++n) put(document.store, "song:" + std::to_string(n), Value(n));
  for (const std::string key : {"a:1", "song:250", "song:3105", "z:1"}) put(document.scopes.store, key, Value(0));
  std::vector<view::ChunkHeads> kept;
  const auto check = [&](const char* step) {
    std::string text;
    view::refresh_chunk_heads(document.store, kept);
    view::append_item_heads(text, document, kept);
    EXPECT_EQ(text, json::canonical_text(view::item_head_map(document))) << step;
  };
  check("first");
  put(document.store, "song:120", Value(-1), "pc:w2-0");
  check("a fork in the first chunk");
  put(document.store, "song:250", Value(-1), "pc:w2-0");
  check("a library key that the scope store also holds");
  put(document.scopes.store, "song:140", Value(0));
  check("a scope key among the kept chunks");
  for (int n = 100; n < 300; ++n) (void)document.store.remove_item("song:" + std::to_string(n));
  check("most songs gone");
}

}  // namespace
}  // namespace core
