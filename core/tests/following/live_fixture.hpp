#pragma once
// A live library over a fixture document, for the show-time tests. Its
// saves only check the size unless a test gives it a path.

#include <string>

#include "core/live/live_library.hpp"
#include "core/json/value.hpp"
#include "core/records/setlist.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core::testing {

inline std::string set_id(int i) { return "5a4f8c1e-0d2b-4c3a-9e7f-" + song_id(i).substr(24); }

inline void put_setlist(LibraryFixture& fixture, std::string id, std::vector<std::string> songs,
                        records::SourceFields fields = {}) {
  records::Setlist setlist;
  setlist.id = std::move(id);
  setlist.name = "Set";
  setlist.songs = std::move(songs);
  setlist.source_fields = std::move(fields);
  fixture.put(std::string(records::setlist_key_prefix) + setlist.id, records::setlist_to_value(setlist));
}

inline live::LiveLibrary live_of(const LibraryFixture& fixture) {
  live::LiveLibrary live;
  live.library = {library::clone_library_document(fixture.document), "", true};
  live.session = "session-1";
  return live;
}

}  // namespace core::testing
