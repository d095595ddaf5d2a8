#pragma once
// What a `ViewCache` keeps, and the builders of the view's long members
// over it. Only the files of the cached view use this header.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/agenda/event.hpp"
#include "core/json/object_pieces.hpp"
#include "core/library/document.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/sync/store.hpp"
#include "core/view/head_maps.hpp"
#include "core/view/view_cache.hpp"

namespace core::view {

// The single current revision of each item under a prefix, in key order.
using CurrentRevisions = std::vector<sync::Revision>;

// Each item under `prefix` with one head that holds a value.
[[nodiscard]] CurrentRevisions current_revisions(const sync::Store& store, std::string_view prefix);
// True when both hold the same revisions in the same order.
[[nodiscard]] bool same_revisions(const CurrentRevisions& a, const CurrentRevisions& b);

struct KeptSong {
  std::optional<records::Song> song;  // none: the value does not read as a song
  // The song's canonical text, when it reads: made when the view first asks
  // for it (`song_text_of`), since the play order and the show position need
  // only the record.
  mutable json::SharedText text;
};

struct KeptDisplay {
  json::SharedText text;             // the song as the view shows it
  std::optional<std::string> error;  // why it is shown unchanged
};

// A song's id and title, which alone decide its place in the play order.
using TitledId = std::pair<std::string, std::string>;

// The songs of one chunk of the store that read, comma-separated: the same
// while the chunk is.
struct SongBlock {
  std::shared_ptr<const sync::Revisions::Chunk> chunk;
  json::SharedText text;
};

struct KeptSongList {
  std::uint64_t songs_version = 0;  // of the `ViewSongs` it lists
  // The `songs` array, of the blocks: none until the view asks for it
  // (`song_list_text`), and `blocks` hold the last list's until then.
  json::TextParts text;
  std::vector<SongBlock> blocks;      // in key order
  std::vector<std::string> by_title;  // the play order without a set list
  json::SharedText by_title_text;     // its text, the `playback_songs` without a set list
  std::vector<TitledId> sorted_from;  // of the songs that read, in key order
};

struct KeptSets {
  CurrentRevisions setlists;
  bool any_smart = false;           // only then do songs, agenda and clock count
  std::uint64_t songs_version = 0;  // of the `ViewSongs` it was made with
  std::string agenda;               // the agenda's canonical text
  std::vector<bool> played;         // of each appointment, by the clock
  json::SharedText sets;            // the `sets` array
  json::SharedText smart_lists;     // the `smart_lists` array
  std::vector<records::Setlist> shown;
};

// A listing member that only the current items under one key prefix
// decide (`devices`, `presets`), with those items.
struct KeptListing {
  CurrentRevisions items;
  json::SharedText text;
};

// The heads of the library store's chunks, which both the digest and
// `item_heads` are made of.
struct KeptStoreHeads {
  sync::Store::Stamp store;
  std::vector<ChunkHeads> chunks;
};

struct KeptDigest {
  sync::Store::Stamp store;  // of the store it was worked out from
  std::string digest;
};

// The `item_heads` text, with the stamps of the two stores it covers.
struct KeptHeads {
  sync::Store::Stamp store;
  sync::Store::Stamp scopes;
  json::SharedText text;
};

// Entries carry the build in which they were last used.
template <class T>
struct Used {
  T value;
  std::uint64_t build = 0;
};

// Where the songs of one chunk of the store's items stand in `ViewSongs`.
// The chunk is held, so it never changes: the same chunk in a later store
// holds the same songs.
struct SongSegment {
  std::shared_ptr<const sync::Revisions::Chunk> chunk;
  std::size_t first = 0;  // in `revisions`, `entries` and `kept`
  std::size_t count = 0;
  std::size_t first_song = 0;  // in `songs`
  std::size_t song_count = 0;
  // Where its songs stood in the `songs` of the view it was taken from;
  // none when it was read again.
  std::optional<std::size_t> taken_from;
};

// The songs of the view, the current ones that read, in key order.
struct ViewSongs {
  // Every current song revision, in the chunks that `segments` hold.
  std::vector<const sync::Revision*> revisions;
  std::vector<Used<KeptSong>*> entries;     // one per revision, in `Kept::songs`
  std::vector<const KeptSong*> kept;        // one per revision
  std::vector<const records::Song*> songs;  // those that read
  std::vector<SongSegment> segments;        // in key order
  // Renewed only when the current song revisions change, so that what is
  // made of them can be kept by it; `previous` is that of the view whose
  // segments were taken.
  std::uint64_t version = 0;
  std::uint64_t previous = 0;
  [[nodiscard]] std::vector<records::Song> copies() const;
};

// The view's songs with the stamp of the store they were read from.
struct KeptViewSongs {
  sync::Store::Stamp store;
  ViewSongs songs;
};

struct ViewCache::Kept {
  std::uint64_t build = 0;                                      // of the view
  std::uint64_t song_build = 0;                                 // of the last sweep of `songs`
  std::uint64_t songs_version = 0;                              // the last `ViewSongs::version` given
  std::unordered_map<std::string, Used<KeptSong>> songs;        // by revision id
  std::unordered_map<std::string, Used<KeptDisplay>> displays;  // by song and variant revision ids
  std::optional<KeptViewSongs> view_songs;
  std::optional<KeptSongList> song_list;
  std::optional<KeptSets> sets;
  std::optional<KeptListing> devices;
  std::optional<KeptListing> presets;
  // Records that an action committed (`take_committed`), by revision id:
  // set lists, and presets whose value's text is what the listing writes.
  // Each build of its member keeps those of the current revisions alone.
  std::unordered_map<std::string, records::Setlist> setlists;
  std::unordered_set<std::string> own_preset_texts;
  KeptStoreHeads store_heads;
  std::optional<KeptDigest> digest;
  std::optional<KeptHeads> heads;

  // The kept song of `revision`, made when missing.
  Used<KeptSong>& song(const sync::Revision& revision);
  // Drops every display that the current build did not use.
  void sweep();
};

// The current songs, read again only when the library store changed. The
// reference is valid until the next call.
[[nodiscard]] const ViewSongs& view_songs(const library::Data& document, ViewCache::Kept& kept);

// The play order by title, kept while the song revisions stay.
[[nodiscard]] const KeptSongList& song_list(const ViewSongs& songs, ViewCache::Kept& kept);
// The `songs` array of `song_list(songs, kept)`, made on the first call.
[[nodiscard]] const json::TextParts& song_list_text(const ViewSongs& songs, ViewCache::Kept& kept);

// `display_songs` and the `blocked` ids and messages of the `view` member;
// `list` is the `songs` array, which they are without a scope.
struct DisplayPieces {
  json::TextParts display_songs;
  json::Value blocked = json::Value::array();
  std::set<std::string, std::less<>> errors;
};
[[nodiscard]] DisplayPieces display_pieces(const library::Data& document, const ViewSongs& songs,
                                           const json::TextParts& list, ViewCache::Kept& kept);

// `devices` and `presets`, each written again only when the current items
// under its key prefix changed.
void add_listing_pieces(json::ObjectPieces& view, const library::Data& document, ViewCache::Kept& kept);

// `sets`, `smart_lists` and the set lists in display form.
[[nodiscard]] const KeptSets& set_pieces(const library::Data& document, const ViewSongs& songs,
                                         const std::vector<agenda::Event>& events, const std::string& agenda_text,
                                         std::uint64_t now, ViewCache::Kept& kept);

}  // namespace core::view
