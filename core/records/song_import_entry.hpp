#pragma once
// One entry of a song import list: the title to create or to match, and the
// artist and lyrics that replace the song's own when they are given.

#include <optional>
#include <string>
#include <vector>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"

namespace core::records {

struct Entry {
  std::string title;
  std::optional<std::string> artist;  // none: keep the song's artist
  std::optional<std::string> lyrics;  // none: keep the song's lyrics

  friend bool operator==(const Entry&, const Entry&) = default;
};

// Reads an import list: a JSON array whose elements are entry objects
// (`title` required, `artist` and `lyrics` absent or null for not given,
// other members refused) or arrays of exactly the three values. Members given
// twice are refused when `notes` are given.
[[nodiscard]] json::Read<std::vector<Entry>> song_import_from_value(const json::Value& value,
                                                                    const json::Annotations* notes = nullptr);

}  // namespace core::records
