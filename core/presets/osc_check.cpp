/*
 * Judges one OSC message in a single expression and gives the same text whichever rule fails.
 * Lengths and characters are left to valid_text; the address, argument and count rules are added
 * here.
 */
#include "core/presets/osc_check.hpp"

#include <algorithm>
#include <cmath>

#include "core/presets/messages.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"

namespace core::presets {
namespace {

constexpr std::size_t most_extra = 14;

bool has_white_space(std::string_view text) {
  // The loop has no step of its own: next moves at past the character it decodes.
  for (std::size_t at = 0; at < text.size();)
    if (text::unicode::is_white_space(text::utf8::next(text, at))) return true;
  return false;
}

bool valid_address(const std::string& address) {
  return address.starts_with('/') && text::valid_text(address, 1, 256) && !has_white_space(address);
}

bool valid_argument(const OscValue& v) {
  // Catches the infinities that reading makes of numbers too large for a float.
  if (const auto* f = std::get_if<float>(&v.value)) return std::isfinite(*f);
  if (const auto* s = std::get_if<std::string>(&v.value)) return text::valid_text(*s, 0, 1024);
  return true;
}

}  // namespace

Result<void> validate_osc(const Osc& osc) {
  // Further arguments without a first one are refused, so a message carries at most 15.
  const bool valid = text::valid_text(osc.device, 1, 160) && valid_address(osc.address) &&
                     osc.extra.size() <= most_extra && (osc.value || osc.extra.empty()) &&
                     (!osc.value || valid_argument(*osc.value)) &&
                     std::all_of(osc.extra.begin(), osc.extra.end(), valid_argument);
  if (!valid) return fail(messages::osc_message_invalid);
  return ok();
}

}  // namespace core::presets
