/*
 * Interleaves one growing written string with views of outside texts by noting, for each view, how
 * long the string was when the view was added.
 */
#include "core/json/piece_text.hpp"

namespace core::json {

void PieceText::refer(std::string_view kept) {
  if (kept.empty()) return;
  kept_.push_back({written_.size(), kept});
  kept_size_ += kept.size();
}

std::vector<std::string_view> PieceText::views() const {
  std::vector<std::string_view> views;
  views.reserve(2 * kept_.size() + 1);
  const std::string_view written = written_;
  std::size_t from = 0;
  for (const Kept& kept : kept_) {
    // Two texts referred to in a row share one position, so no empty piece comes between them.
    if (kept.at > from) views.push_back(written.substr(from, kept.at - from));
    views.push_back(kept.text);
    from = kept.at;
  }
  if (from < written.size()) views.push_back(written.substr(from));
  return views;
}

std::string PieceText::text() const {
  std::string out;
  out.reserve(size());
  for (const std::string_view piece : views()) out += piece;
  return out;
}

}  // namespace core::json
