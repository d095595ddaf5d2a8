/*
 * Picks the two title colours from a song's presentation record. The bass colour tries the song's
 * fixed colour, then the word "none", then the tuning, while the guitar colour is on its own list
 * or empty.
 */
#include "core/song_display/title_colors.hpp"

#include <algorithm>
#include <string_view>

#include "core/song_display/presentation.hpp"

namespace core::song_display {
namespace {

constexpr std::string_view fixed_title_colors[] = {"blue", "orange", "pink", "purple"};
constexpr std::string_view guitar_colors[] = {"red", "green", "blue", "pink", "orange", "purple", "yellow"};

template <std::size_t N>
bool one_of(const std::string& text, const std::string_view (&allowed)[N]) {
  return std::find(std::begin(allowed), std::end(allowed), text) != std::end(allowed);
}

// The cases without a colour are listed instead of using a default, so a compiler can warn when a
// new Tuning is not handled.
std::string automatic_color(Tuning tuning) {
  switch (tuning) {
    case Tuning::original: return "blue";
    case Tuning::half: return "orange";
    case Tuning::drop_c: return "pink";
    case Tuning::custom:
    case Tuning::none: break;
  }
  return {};
}

}  // namespace

std::string title_color(const records::SourceFields& fields) {
  const Presentation presentation = song_presentation(fields);
  if (one_of(presentation.title_color, fixed_title_colors)) return presentation.title_color;
  // "none" switches the tuning's colour off. An empty or unknown text, such as "Blue", does not:
  // it goes on to the automatic colour.
  if (presentation.title_color == "none") return {};
  return automatic_color(song_tuning(fields, presentation));
}

std::string guitar_title_color(const records::SourceFields& fields) {
  std::string color = song_presentation(fields).guitar_title_color;
  if (one_of(color, guitar_colors)) return color;
  return {};
}

}  // namespace core::song_display
