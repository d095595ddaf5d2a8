#include "core/sync/chunk_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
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
// forks, additions that split chunks, removals that join them, and a store that shares nothing with the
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
  // New keys among the old ones split the chunks they fall in.
  for (int n = 2500; n < 2700; ++n) fixtures::put(store, "song:" + std::to_string(n), json::Value(n));
  EXPECT_EQ(kept_text(store, kept), store_to_text(store));
  for (int n = 100; n < 400; ++n) (void)store.remove_item("song:" + std::to_string(n));
  EXPECT_EQ(kept_text(store, kept), store_to_text(store));
  Store other(std::string(store_format), "lib");
  fixtures::put(other, "set:1", json::Value(1));
  EXPECT_EQ(kept_text(other, kept), store_to_text(other));
}

// A store of many revisions, some items with two, is written in one piece
// per chunk and the punctuation between them, and an edit makes one chunk's
// text again.
TEST(ChunkTexts, OnePiecePerChunk) {
  Store store(std::string(store_format), "lib");
  for (int n = 0; n < 600; ++n) fixtures::put(store, "song:" + std::to_string(n), json::Value(std::string(200, 'x')));
  for (int n = 0; n < 600; n += 7) fixtures::put(store, "song:" + std::to_string(n), json::Value(n), "pc:w2-0");
  std::vector<ChunkText> kept;
  json::PieceText text;
  append_store_text(text, store, kept);
  EXPECT_EQ(text.text(), store_to_text(store));
  ASSERT_GT(kept.size(), 2U);
  EXPECT_LE(text.views().size(), 2 * kept.size() + 1);

  const auto before = kept;
  fixtures::put(store, "song:0", json::Value(-1), "pc:w3-0");   // the first key
  fixtures::put(store, "song:99", json::Value(-1), "pc:w3-0");  // the last key
  EXPECT_EQ(kept_text(store, kept), store_to_text(store));
  ASSERT_EQ(kept.size(), before.size());
  for (std::size_t i = 0; i < kept.size(); ++i)
    EXPECT_EQ(kept[i].text == before[i].text, i != 0 && i + 1 != kept.size()) << i;
}

}  // namespace
}  // namespace core::sync
