/*
 * Counts the kept entries before each position in a single pass, then uses those counts to
 * renumber breaks, completed marks and links before the songs themselves are erased.
 */
#include "core/actions/song_removal.hpp"

#include <algorithm>

namespace core::actions {

KeptPositions::KeptPositions(const std::vector<std::string>& songs, std::string_view removed) {
  kept_.reserve(songs.size());
  kept_before_.reserve(songs.size() + 1);
  kept_before_.push_back(0);
  for (const auto& song : songs) {
    kept_.push_back(song != removed);
    kept_before_.push_back(kept_before_.back() + (kept_.back() ? 1 : 0));
  }
}

std::optional<std::uint64_t> KeptPositions::new_position(std::uint64_t old) const {
  if (old >= kept_.size() || !kept_[old]) return std::nullopt;
  // With songs A B A C and A removed the counts are 0 0 1 1 2, so C moves from 3 to 1.
  return kept_before_[old];
}

std::uint64_t KeptPositions::kept_before(std::uint64_t old) const {
  return kept_before_[std::min<std::uint64_t>(old, kept_.size())];
}

void remove_song(records::Setlist& setlist, const KeptPositions& kept, std::string_view song_id) {
  for (records::SetBreak& set_break : setlist.breaks) set_break.before_index = kept.kept_before(set_break.before_index);

  std::vector<std::uint64_t> completed;
  for (const std::uint64_t p : setlist.timing.completed)
    if (const auto moved = kept.new_position(p)) completed.push_back(*moved);
  setlist.timing.completed = std::move(completed);

  std::vector<std::uint64_t> linked;
  for (const std::uint64_t p : setlist.timing.linked) {
    const auto moved = kept.new_position(p);
    // A link at p joins p - 1 and p: taking B out of A B C drops links 1 and 2, and A is not
    // linked to C. The test for 0 comes first because p is unsigned and p - 1 would wrap.
    if (p > 0 && moved && kept.new_position(p - 1)) linked.push_back(*moved);
  }
  setlist.timing.linked = std::move(linked);

  std::erase(setlist.songs, song_id);
}

}  // namespace core::actions
