#include "core/library/song_import.hpp"

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/library/item_values.hpp"
#include "core/library/messages.hpp"
#include "core/records/song.hpp"
#include "core/records/song_check.hpp"
#include "core/records/song_from_title.hpp"
#include "core/records/song_import_entry.hpp"
#include "core/library/song_titles.hpp"
#include "core/sync/commit.hpp"

namespace core::library {
namespace {

constexpr std::size_t several = static_cast<std::size_t>(-1);

// What the entries are matched against: the songs of the library as it
// stood before the import that bear an entry's title, gathered once so that
// an entry costs no walk over the store.
struct Library {
  std::vector<records::Song> songs;
  // Title → position in `songs` of the one song with it, or `several`.
  std::unordered_map<std::string_view, std::size_t> titles;
  std::set<std::string, std::less<>> conflicted;
};

// Only the songs that an entry's title names are read whole: an import of a
// few songs into thousands would otherwise read every song of the library.
// The views in `titles` point into `songs`, so the result must stay put.
void gather(const Data& document, const std::vector<records::Entry>& entries, Library& library) {
  std::unordered_set<std::string_view> wanted;
  for (const records::Entry& entry : entries) wanted.insert(entry.title);
  for_each_current_value(document.store, records::song_key_prefix, [&](const json::Value& value) {
    const std::string* title = song_value_title(value);
    if (title == nullptr || !wanted.contains(*title)) return;
    if (auto song = records::song_from_value(value)) library.songs.push_back(std::move(song).value());
  });
  for (std::size_t i = 0; i < library.songs.size(); ++i) {
    const auto [it, added] = library.titles.emplace(library.songs[i].title, i);
    if (!added) it->second = several;
  }
  library.conflicted = conflicted_song_titles(document.store);
}

Result<std::vector<records::Entry>> read_entries(const json::Value& body, const json::Annotations* notes) {
  const auto songs = body.find("songs");
  if (songs == body.end()) return fail(messages::import_songs_shape);
  auto entries = records::song_import_from_value(*songs, notes);
  if (!entries) return fail(messages::import_songs_shape);
  return std::move(entries).value();
}

// The song that `entry` makes: the one song of its title, else a new one.
Result<records::Song> song_of(const records::Entry& entry, const Library& library, text::PlatformInputs& inputs) {
  const auto match = library.titles.find(entry.title);
  if (match != library.titles.end() && match->second == several) return fail(messages::title_matches_several);
  if (library.conflicted.contains(entry.title)) return fail(messages::import_song_conflict);
  records::Song song =
      match != library.titles.end() ? library.songs[match->second] : records::new_song_from_title(entry.title, inputs);
  if (entry.artist) song.artist = *entry.artist;
  if (entry.lyrics) song.lyrics = *entry.lyrics;
  return song;
}

Result<void> commit_song(Data& document, const records::Song& song, std::uint64_t wall_clock_ms) {
  const std::string key = records::song_item_key(song);
  CORE_CHECK(sync::commit_change(document.store, key, document.actor, records::song_to_value(song),
                                 sync::item_heads(document.store.revisions(), key), wall_clock_ms));
  return ok();
}

Result<json::Value> import_entries(Data& document, const std::vector<records::Entry>& entries,
                                   text::PlatformInputs& inputs) {
  Library library;
  gather(document, entries, library);
  std::unordered_set<std::string_view> seen;
  std::size_t created = 0;
  for (const records::Entry& entry : entries) {
    if (!seen.insert(entry.title).second) return fail(messages::duplicate_import_title);
    CORE_TRY(const records::Song song, song_of(entry, library, inputs));
    CORE_CHECK(records::validate_song(song));
    CORE_CHECK(commit_song(document, song, inputs.wall_clock_ms()));
    if (!library.titles.contains(entry.title)) ++created;
  }
  return json::Value{{"created", created}, {"updated", entries.size() - created}};
}

}  // namespace

Result<json::Value> import_songs(LibraryState& state, const json::Value& body, text::PlatformInputs& inputs,
                                 const json::Annotations* notes) {
  CORE_TRY(const auto entries, read_entries(body, notes));
  if (entries.empty() || entries.size() > max_import_songs) return fail(messages::import_song_count);
  return update_library(state, [&](Data& copy) { return import_entries(copy, entries, inputs); });
}

}  // namespace core::library
