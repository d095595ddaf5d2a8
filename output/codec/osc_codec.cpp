/*
 * Builds one OSC message as a byte string, refusing bad input before any output is assembled. The
 * tag lookup doubles as the check on each argument, so the later encoding step cannot fail. Tags
 * and arguments are both made from one list, which keeps their order equal.
 */
#include "output/codec/osc_codec.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/messages.hpp"

namespace output::codec {
namespace {

bool valid_address(std::string_view address) {
  if (address.empty() || address.front() != '/' || address.size() > max_osc_address_bytes) return false;
  // The loop below decodes code point by code point, so malformed bytes are refused first.
  if (!core::text::utf8::is_valid(address)) return false;
  for (std::size_t at = 0; at < address.size();) {
    const char32_t c = core::text::utf8::next(address, at);
    if (core::text::is_control(c) || core::text::unicode::is_white_space(c)) return false;
  }
  return true;
}

void append_osc_string(std::string& out, std::string_view text) {
  out += text;
  // Adds one to four NULs, so a length that is already a multiple of 4 still gets its terminator:
  // 4 bytes become 8, and so do 5.
  out.append(4 - text.size() % 4, '\0');
}

void append_big_endian(std::string& out, std::uint32_t n) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((n >> shift) & 0xFF));
}

// The type tag of one argument, or none when the argument cannot be sent.
std::optional<char> type_tag(const core::presets::OscValue& v) {
  if (std::holds_alternative<std::int32_t>(v.value)) return 'i';
  if (const auto* f = std::get_if<float>(&v.value)) return std::isfinite(*f) ? std::optional<char>('f') : std::nullopt;
  const auto& s = std::get<std::string>(v.value);
  // An embedded NUL would end the string early for the receiver and shift every argument after it.
  if (s.size() > max_osc_string_bytes || s.find('\0') != std::string::npos) return std::nullopt;
  return 's';
}

void append_argument(std::string& out, const core::presets::OscValue& v) {
  if (const auto* i = std::get_if<std::int32_t>(&v.value))
    return append_big_endian(out, static_cast<std::uint32_t>(*i));
  // Sends the float's bit pattern, not a converted number: 1.0 becomes 3F 80 00 00.
  if (const auto* f = std::get_if<float>(&v.value)) return append_big_endian(out, std::bit_cast<std::uint32_t>(*f));
  append_osc_string(out, std::get<std::string>(v.value));
}

core::Result<std::string> value_failure() { return core::fail(std::string(messages::osc_value_invalid)); }

}  // namespace

core::Result<std::string> encode_osc(const core::presets::Osc& osc) {
  if (!valid_address(osc.address)) return core::fail(std::string(messages::osc_address_invalid));
  if (osc.extra.size() > max_osc_extra || (!osc.value && !osc.extra.empty())) return value_failure();
  // Pointers into `osc`, which outlives this call, so long strings are not copied.
  std::vector<const core::presets::OscValue*> arguments;
  if (osc.value) arguments.push_back(&*osc.value);
  for (const auto& v : osc.extra) arguments.push_back(&v);

  // The comma stands even without arguments; an integer followed by a string gives ",is".
  std::string tags = ",";
  for (const auto* v : arguments) {
    const auto tag = type_tag(*v);
    if (!tag) return value_failure();
    tags.push_back(*tag);
  }
  std::string out;
  append_osc_string(out, osc.address);
  append_osc_string(out, tags);
  for (const auto* v : arguments) append_argument(out, *v);
  return out;
}

}  // namespace output::codec
