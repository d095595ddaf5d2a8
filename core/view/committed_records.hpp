#pragma once
// Records that an action has just committed, handed to the view cache with
// the revisions made of them, so that the next view takes them as they are
// instead of reading each one back out of a value built from its text.

#include <string>
#include <vector>

#include "core/json/object_pieces.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/view/view_cache.hpp"

namespace core::view {

// Each entry's revision is the one whose value's text is the record's own
// canonical text (`records::append_song_text` and its siblings), and the
// record is what that value reads as: the cache keys them by revision id,
// so an entry serves exactly while that revision does.
struct CommittedSong {
  std::string revision_id;
  records::Song song;
  json::SharedText text;  // the song's canonical text
};

struct CommittedSetlist {
  std::string revision_id;
  records::Setlist setlist;
};

struct CommittedRecords {
  std::vector<CommittedSong> songs;
  std::vector<CommittedSetlist> setlists;
  // Revision ids of presets, which the listing writes as their value's text.
  std::vector<std::string> presets;
};

// Keeps `records` in `cache` for the views that follow.
void take_committed(ViewCache& cache, CommittedRecords records);

}  // namespace core::view
