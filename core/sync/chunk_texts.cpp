#include "core/sync/chunk_texts.hpp"

#include "core/sync/store_frame.hpp"

namespace core::sync {
namespace {

// The chunk's items in one text of their own, the revisions' texts copied
// in: a save writes a few pieces of a hundred kilobytes instead of thousands
// of revision texts scattered over the heap, whose gathering cost the
// kernel's copy half as much again as the bytes themselves. The store's text
// is held a second time for it, about the size of the file.
std::shared_ptr<const std::string> chunk_text(const Revisions::Chunk& chunk) {
  json::PieceText pieces;
  std::string& out = pieces.written();
  for (const auto& [key, revisions] : chunk) {
    if (!out.empty()) out.push_back(',');
    append_item_text(pieces, key, revisions);
  }
  return std::make_shared<const std::string>(pieces.text());
}

}  // namespace

void append_store_text(json::PieceText& text, const Store& store, std::vector<ChunkText>& kept) {
  refresh_by_chunk(store.revisions(), kept, chunk_text);
  append_frame_start(text.written(), store.format(), store.library());
  for (const ChunkText& chunk : kept) {
    if (&chunk != &kept.front()) text.written().push_back(',');
    text.refer(*chunk.text);
  }
  text.written() += frame_end;
}

}  // namespace core::sync
