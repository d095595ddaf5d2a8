#include "core/sync/chunk_texts.hpp"

#include "core/json/canonical.hpp"
#include "core/sync/store_frame.hpp"

namespace core::sync {
namespace {

std::shared_ptr<const std::string> chunk_text(const Revisions::Chunk& chunk) {
  std::size_t size = 0;
  for (const auto& [key, revisions] : chunk)
    for (const auto& [id, revision] : revisions) size += key.size() + id.size() + revision.text_size() + 16;
  std::string out;
  out.reserve(size);
  for (const auto& [key, revisions] : chunk) {
    if (!out.empty()) out.push_back(',');
    json::append_string(out, key);
    out += ":{";
    bool first = true;
    for (const auto& [id, revision] : revisions) {
      if (!first) out.push_back(',');
      first = false;
      json::append_string(out, id);
      out.push_back(':');
      out += revision.text();
    }
    out.push_back('}');
  }
  return std::make_shared<const std::string>(std::move(out));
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
