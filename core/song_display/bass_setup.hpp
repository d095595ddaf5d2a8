#pragma once
// The bass set-up line: the song's key with the label of its tuning.

#include <string>

#include "core/records/song.hpp"

namespace core::song_display {

// The cleaned key and tuning label joined, key first; either is left out
// when it cleans to nothing, so the line may be empty.
[[nodiscard]] std::string tuning_label(const records::Song& song);

}  // namespace core::song_display
