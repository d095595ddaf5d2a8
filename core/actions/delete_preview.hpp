#pragma once
// What deleting a song would touch: the song's heads and every set list that
// holds it, with how often and at which heads. The user confirms a deletion
// by sending back the preview they saw, and the deletion goes ahead only
// while a fresh preview is still the same.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/library/document.hpp"
#include "core/result.hpp"
#include "core/sync/revision.hpp"

namespace core::actions {

// One set list that holds the song.
struct Affected {
  std::string name;
  std::uint64_t occurrences = 0;
  sync::RevisionIds heads;

  friend bool operator==(const Affected&, const Affected&) = default;
};

// Equality is the confirmation test: ids, title and names byte for byte,
// heads as sets, the same set lists with the same counts.
struct Preview {
  std::string id;
  std::string title;
  sync::RevisionIds heads;
  std::map<std::string, Affected, std::less<>> sets;  // by set list id

  friend bool operator==(const Preview&, const Preview&) = default;
};

// Reads only. The song key is "song:" and `id` exactly as given, though `id`
// must be a UUID in any of its text forms; a set list in conflict that holds
// the song in one of its versions blocks the preview with that version's
// name.
[[nodiscard]] Result<Preview> delete_preview(const library::Data& document, std::string_view id);

// Members in key order: `heads`, `id`, `sets`, `title`; each set list's
// `heads`, `name`, `occurrences`.
[[nodiscard]] json::Value preview_to_value(const Preview& preview);

// The object form or the array of its members in declared order (id, title,
// heads, sets; name, occurrences, heads), every member required and no
// other allowed.
[[nodiscard]] json::Read<Preview> preview_from_value(const json::Value& value, const json::Annotations* notes);

}  // namespace core::actions
