/*
 * Works out a song's tuning, turns it into a label and joins that to the key, so key E with drop C
 * reads "E · Drop C".
 */
#include "core/song_display/bass_setup.hpp"

#include <vector>

#include "core/song_display/display_text.hpp"
#include "core/song_display/presentation.hpp"

namespace core::song_display {
namespace {

std::string label_of(Tuning tuning, const Presentation& presentation) {
  switch (tuning) {
    case Tuning::original: return "Originele stemming";
    case Tuning::half: return "\xc2\xbd toon lager";  // "½ toon lager"
    case Tuning::drop_c: return "Drop C";
    // The one label that comes from the song's own data, so the caller cleans labels before
    // joining them.
    case Tuning::custom: return presentation.tuning_label;
    case Tuning::none: break;
  }
  return {};
}

}  // namespace

std::string tuning_label(const records::Song& song) {
  const Presentation presentation = song_presentation(song.source_fields);
  const Tuning tuning = song_tuning(song.source_fields, presentation);
  std::vector<std::string> parts;
  // Cleaning comes before the empty test, so a key of only spaces leaves no stray separator.
  for (std::string part : {clean_line(song.key), clean_line(label_of(tuning, presentation))})
    if (!part.empty()) parts.push_back(std::move(part));
  return join_parts(parts);
}

}  // namespace core::song_display
