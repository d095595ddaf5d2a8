#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/sync/revision.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core::library {
namespace {

// The heads of a library item, found by the path for a few revisions or by
// the one for many, are the ids no revision names: of one revision, of a
// history of a few and of many, of an item in conflict, and after a
// conflict is settled.
TEST(ItemHeads, AreTheIdsNoRevisionNames) {
  testing::LibraryFixture f;
  const auto expect_heads = [&](const std::string& key, std::size_t count) {
    const auto& item = f.document.store.revisions().find(key)->second;
    const auto heads = sync::heads(item);
    sync::RevisionIds unnamed;
    for (const auto& [id, revision] : item)
      if (std::none_of(item.begin(), item.end(), [&](const auto& other) { return other.second.parents().contains(id); }))
        unnamed.insert(id);
    EXPECT_EQ(heads, unnamed) << key << " of " << item.size();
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
