#include "core/view/head_maps.hpp"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace core
