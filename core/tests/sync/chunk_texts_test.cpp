#include "core/sync/chunk_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "item_values.hpp"

namespace core::sync {
namespace {

std::string kept_text(const Store& store, std::vector<ChunkText>& kept) {
  json::PieceText text;
  append_store_text(text, store, kept);
  return text.text();
}

// The text from kept chunk texts equals the store's text through edits,
// forks, removals that join chunks, and a store that shares nothing with the
// kept one; unchanged chunks keep their very texts.
TEST(ChunkTexts, FollowTheStore) {
  Store store(std::string(store_format), "lib");
  std::vector<ChunkText> kept;
  EXPECT_EQ(kept_text(store, kept), store_to_text(store));
  for (int n = 100; n < 500; ++n) fixtures::put(store, "song:" + std::to_string(n), json::Value(n));
  EXPECT_EQ(kept_text(store, kept), store_to_text(store));
  const auto before = kept;
  fixtures::put(store, "song:250", json::Value(-1), "pc:w2-0");
  EXPECT_EQ(kept_text(store, kept), store_to_text(store));
  std::size_t same = 0;
  for (std::size_t i = 0; i < kept.size(); ++i) same += kept[i].text == before[i].text ? 1 : 0;
  EXPECT_EQ(same, kept.size() - 1);
  for (int n = 100; n < 400; ++n) (void)store.remove_item("song:" + std::to_string(n));
  EXPECT_EQ(kept_text(store, kept), store_to_text(store));
  Store other(std::string(store_format), "lib");
  fixtures::put(other, "set:1", json::Value(1));
  EXPECT_EQ(kept_text(other, kept), store_to_text(other));
}

}  // namespace
}  // namespace core::sync
