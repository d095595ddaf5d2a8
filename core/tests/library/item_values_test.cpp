#include "core/library/item_values.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/tests/library/library_fixture.hpp"

namespace core::library {
namespace {

// The heads found without working them out are the heads: of one revision,
// of a history of a few and of many, of an item in conflict, and after a
// conflict is settled.
TEST(CurrentHeads, AreTheItemsHeads) {
  testing::LibraryFixture f;
  const auto expect_heads = [&](const std::string& key, std::size_t count) {
    const auto& item = f.document.store.revisions().find(key)->second;
    const auto heads = current_heads(f.document.store, key, item);
    EXPECT_EQ(heads, sync::heads(item)) << key << " of " << item.size();
    EXPECT_EQ(heads.size(), count) << key << " of " << item.size();
  };
  for (int i = 0; i < 12; ++i) {
    f.put("x:lang", json::Value(i));
    expect_heads("x:lang", 1);
  }
  f.put("x:splitst", json::Value(0));
  f.fork("x:splitst", json::Value(1), json::Value(2));
  expect_heads("x:splitst", 2);
  f.put("x:splitst", json::Value(3));
  expect_heads("x:splitst", 1);
}

}  // namespace
}  // namespace core::library
