#include "core/sync/chunk_texts.hpp"

#include <gtest/gtest.h>

#include <set>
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

// A save of a large library would otherwise hold every revision's text twice.
TEST(ChunkTexts, ReferToTheRevisionsOwnTexts) {
  Store store(std::string(store_format), "lib");
  for (int n = 0; n < 300; ++n) fixtures::put(store, "song:" + std::to_string(n), json::Value(std::string(200, 'x')));
  std::vector<ChunkText> kept;
  EXPECT_EQ(kept_text(store, kept), store_to_text(store));
  std::set<const char*> referred;
  for (const ChunkText& chunk : kept)
    for (const std::string_view piece : chunk.text->views()) referred.insert(piece.data());
  for (const auto& [key, revisions] : store.revisions())
    for (const auto& [id, revision] : revisions) EXPECT_TRUE(referred.contains(revision.text().data())) << key;
}

}  // namespace
}  // namespace core::sync
