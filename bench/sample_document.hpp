#pragma once
// A library-like JSON document of a chosen size: songs with lyrics, numbers
// of all three kinds, nested objects and arrays.

#include <cstddef>
#include <string>

#include "core/json/value.hpp"

namespace bench {

inline core::json::Value sample_document(std::size_t target_bytes) {
  using core::json::Value;
  Value songs = Value::array();
  std::string lyric;
  for (int line = 0; line < 24; ++line) lyric += "Zing met ons mee, \xc3\xa9\xc3\xa9n keer nog \"hard\"\n";
  std::size_t bytes = 0;
  for (int i = 0; bytes < target_bytes; ++i) {
    Value song = {{"id", "0b8e6f1c-3a1d-4e2b-9f00-" + std::to_string(100000000000 + i)},
                  {"title", "Nummer " + std::to_string(i)},
                  {"artist", "De Band"},
                  {"bpm", 90 + i % 80},
                  {"duration_seconds", 180.5 + i % 7},
                  {"offset", -(i % 5)},
                  {"presets", Value::array({"a", "b"})},
                  {"lyrics", lyric},
                  {"source_fields", {{"key", "C"}, {"notes", "intro 2x"}}}};
    bytes += lyric.size() + 260;
    songs.push_back(std::move(song));
  }
  return Value{{"format", "sample"}, {"songs", std::move(songs)}};
}

}  // namespace bench
