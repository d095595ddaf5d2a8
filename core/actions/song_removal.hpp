#pragma once
// Taking every entry of one song out of a set list while breaks, linked
// transitions and completed marks stay with the songs they belong to.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/setlist.hpp"

namespace core::actions {

// Where the entries of a song list that are kept stand once the entries of
// one song are gone. Refers to nothing after construction.
class KeptPositions {
 public:
  KeptPositions(const std::vector<std::string>& songs, std::string_view removed);

  // The new position of the entry at `old`; none when that entry is removed
  // or `old` lies past the end.
  [[nodiscard]] std::optional<std::uint64_t> new_position(std::uint64_t old) const;

  // The number of kept entries before `old` (all of them from the end on):
  // where something that stood before position `old` moves to.
  [[nodiscard]] std::uint64_t kept_before(std::uint64_t old) const;

 private:
  std::vector<bool> kept_;
  std::vector<std::uint64_t> kept_before_;  // one more than there are entries
};

// Removes every entry of `song_id` from `setlist`, whose songs `kept` was
// made from. Breaks move with the song they stand before (two may end at one
// position); a completed mark goes with its song; a link survives only when
// both songs it joins do. Every other member stays as it was.
void remove_song(records::Setlist& setlist, const KeptPositions& kept, std::string_view song_id);

}  // namespace core::actions
