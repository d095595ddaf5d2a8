#include "core/sync/chunk_texts.hpp"

#include "core/sync/store_frame.hpp"

namespace core::sync {
namespace {

// Only keys, ids and punctuation are written: the revisions' own texts are
// referred to, kept alive by the chunk, so a save of a fresh library copies
// none of its items again.
std::shared_ptr<const json::PieceText> chunk_text(const Revisions::Chunk& chunk) {
  auto text = std::make_shared<json::PieceText>();
  std::string& out = text->written();
  std::size_t size = 0;
  for (const auto& [key, revisions] : chunk)
    for (const auto& [id, revision] : revisions) size += key.size() + id.size() + 16;
  out.reserve(size);
  for (const auto& [key, revisions] : chunk) {
    if (!out.empty()) out.push_back(',');
    append_item_text(*text, key, revisions);
  }
  return text;
}

}  // namespace

void append_store_text(json::PieceText& text, const Store& store, std::vector<ChunkText>& kept) {
  refresh_by_chunk(store.revisions(), kept, chunk_text);
  append_frame_start(text.written(), store.format(), store.library());
  for (const ChunkText& chunk : kept) {
    if (&chunk != &kept.front()) text.written().push_back(',');
    for (const std::string_view piece : chunk.text->views()) text.refer(piece);
  }
  text.written() += frame_end;
}

}  // namespace core::sync
