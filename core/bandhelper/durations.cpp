/*
 * Reads durations and gaps in seconds through one helper; a duration is trimmed first and treats 0
 * as not filled in, a gap does neither.
 */
#include "core/bandhelper/durations.hpp"

#include "core/bandhelper/messages.hpp"
#include "core/presets/source_number.hpp"
#include "core/text/unicode.hpp"

namespace core::bandhelper {
namespace {

Result<std::uint16_t> read_seconds(std::string_view text, std::uint16_t fallback, bool zero_is_fallback) {
  if (text.empty()) return fallback;
  CORE_TRY(const std::int64_t n, presets::parse_numbers(text));
  // Checked on the wide number, before the cast to 16 bits could wrap it.
  if (n < 0 || n > max_source_seconds) return fail(messages::source_duration_invalid);
  // With a fallback of 180, the text 0 gives 180 as a duration but 0 as a gap.
  if (n == 0 && zero_is_fallback) return fallback;
  return static_cast<std::uint16_t>(n);
}

}  // namespace

Result<std::uint16_t> read_duration(std::string_view text, std::uint16_t fallback) {
  return read_seconds(text::unicode::trim_white_space(text), fallback, true);
}

Result<std::uint16_t> read_gap(std::string_view text, std::uint16_t fallback) {
  return read_seconds(text, fallback, false);
}

Result<std::uint16_t> read_break_duration(const Row& row, bool set_break, std::uint16_t fallback) {
  return read_duration(row_field(row, set_break ? "breakDuration" : "duration"), fallback);
}

}  // namespace core::bandhelper
