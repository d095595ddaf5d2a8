/*
 * Turns a song's guitar set-up into one line, after first settling the cases that need no parts:
 * no set-up, an intro, no named player.
 */
#include "core/song_display/guitar_part_text.hpp"

#include <optional>
#include <vector>

#include "core/song_display/display_text.hpp"
#include "core/song_display/guitar_setup.hpp"
#include "core/text/unicode.hpp"

namespace core::song_display {

std::string guitar_part_text(const records::SourceFields& fields) {
  const auto setup = song_guitar_setup(fields);
  if (!setup) return {};
  if (setup->intro) return std::string(intro_part_text);
  const FlatPlayer& flat = setup->flat;
  if (!flat.member || text::unicode::trim_white_space(*flat.member).empty()) return {};
  std::vector<std::string> parts{*flat.member};
  // Skips absent and empty texts only; one of just spaces is still added.
  const auto add = [&parts](const std::optional<std::string>& text, std::string_view prefix) {
    if (text && !text->empty()) parts.push_back(std::string(prefix) + *text);
  };
  add(flat.instrument, {});
  add(flat.tuning, {});
  add(flat.pedal, "Drop-pedaal: ");
  add(flat.notes, {});
  // The limit covers the joined line, separators included, so the notes, being last, are cut
  // first. A line feed vanishes without a space: "a" and "b" on two lines become "ab".
  return without_controls(join_parts(parts), max_part_text_chars);
}

}  // namespace core::song_display
