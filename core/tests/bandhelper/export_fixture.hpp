#pragma once
// What the BandHelper conversion tests share: an import context for
// project "Band" and user "Bas", and songs that carry a BandHelper id.

#include <string>

#include "core/bandhelper/context.hpp"
#include "core/records/song.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core::testing {

inline bandhelper::Context band_context() {
  bandhelper::Context c;
  c.project = "Band";
  c.user = "Bas";
  return c;
}

// Song `i` whose BandHelper id is `source`.
inline records::Song source_song(int i, std::string source) {
  records::Song s = song(i, "Nummer " + std::to_string(i));
  s.source_id = std::move(source);
  return s;
}

}  // namespace core::testing
