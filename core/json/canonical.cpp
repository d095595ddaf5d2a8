#include "core/json/canonical.hpp"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace core::json {

namespace {

bool escaped(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// The bytes of the eight in `w` (loaded from memory) that `escaped` names,
// as their high bits: the exact tests for a byte below 0x20 and for a zero
// byte, the latter after turning '"' and '\\' into zeros. A borrow can mark a
// byte above one that is marked rightly, never one below it, so the lowest
// mark is exact. Texts are mostly lyrics, long runs of bytes that are written
// as they are.
std::uint64_t escaped_marks(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101, highs = 0x8080808080808080;
  const std::uint64_t quote = w ^ (ones * '"'), backslash = w ^ (ones * '\\');
  return (((w - ones * 0x20) & ~w) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash)) & highs;
}

std::uint64_t escaped_marks(const char* at) {
  std::uint64_t w = 0;
  std::memcpy(&w, at, sizeof w);
  return escaped_marks(w);
}

bool any_escaped(const char* at) { return escaped_marks(at) != 0; }

#if defined(__SSE2__)
// The bytes of the sixteen at `at` that `escaped` names, a bit each.
unsigned escaped_bits(const char* at) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i controls = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
  const __m128i quotes = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'));
  const __m128i backslashes = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(controls, _mm_or_si128(quotes, backslashes))));
}
#endif

// The position of the first byte from `from` on that `escaped` names; the
// length of `text` when there is none.
std::size_t next_escaped(std::string_view text, std::size_t from) {
  const std::size_t size = text.size();
  std::size_t i = from;
#if defined(__SSE2__)
  // Sixteen bytes a step where the machine has the instructions (ids are 36
  // bytes long); the rest of a text of sixteen bytes or more in one load of
  // its last sixteen, as with eight below.
  for (; i + 16 <= size; i += 16)
    if (const unsigned bits = escaped_bits(text.data() + i); bits != 0) return i + std::countr_zero(bits);
  if (i < size && size >= from + 16) {
    const unsigned bits = escaped_bits(text.data() + size - 16);
    return bits != 0 ? size - 16 + std::countr_zero(bits) : size;
  }
#endif
  // The lowest mark belongs to the byte loaded first where the machine is
  // little-endian; elsewhere the bytes are looked at in turn.
  if constexpr (std::endian::native == std::endian::little) {
    const auto first_marked = [](std::size_t at, std::uint64_t marks) {
      return at + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    };
    for (; i + 8 <= size; i += 8)
      if (const std::uint64_t marks = escaped_marks(text.data() + i); marks != 0) return first_marked(i, marks);
    // The rest in one load of the last eight bytes, when those of them
    // before `i` were looked at here: unmarked, so no borrow reaches them.
    if (i < size && size >= from + 8) {
      const std::uint64_t marks = escaped_marks(text.data() + size - 8);
      return marks != 0 ? first_marked(size - 8, marks) : size;
    }
  }
  // A rest of four to seven bytes (many names and numbers are no longer) in
  // two loads of four that overlap, looked at byte by byte only when one of
  // them is marked: with no byte rightly marked, a borrow marks none.
  if (size - i >= 4 && size - i < 8) {
    std::uint32_t head = 0, tail = 0;
    std::memcpy(&head, text.data() + i, sizeof head);
    std::memcpy(&tail, text.data() + size - 4, sizeof tail);
    if (escaped_marks(std::uint64_t{head} << 32 | tail) == 0) return size;
  }
  for (; i < size; ++i)
    if (escaped(static_cast<unsigned char>(text[i]))) return i;
  return size;
}

// What the escapes of append_string add to the bytes: one for \" \\ \b \t
// \n \f \r, five for \u00XX.
std::size_t escape_growth(std::string_view bytes) {
  std::size_t growth = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (!escaped(byte)) continue;
    const bool short_escape = byte == '"' || byte == '\\' || (byte >= 8 && byte <= 13 && byte != 11);
    growth += short_escape ? 1 : 5;
  }
  return growth;
}

}  // namespace

std::size_t string_text_size(std::string_view text) {
  std::size_t size = 2 + text.size();
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8)
    if (any_escaped(text.data() + i)) size += escape_growth(text.substr(i, 8));
  return size + escape_growth(text.substr(i));
}

namespace {

// The bytes of `text` between its quotes, `first` being the first byte that
// needs an escape. Out of line: most texts need none, and their path is the
// shorter for keeping none of this one's registers.
[[gnu::noinline]] void append_escaped(std::string& out, std::string_view text, std::size_t first) {
  static constexpr char hex[] = "0123456789abcdef";
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = first; i < text.size(); i = next_escaped(text, run)) {
    const auto c = static_cast<unsigned char>(text[i]);
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case 8: out += "\\b"; break;
      case 9: out += "\\t"; break;
      case 10: out += "\\n"; break;
      case 12: out += "\\f"; break;
      case 13: out += "\\r"; break;
      default:
        out += "\\u00";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 15]);
    }
  }
  out.append(text.data() + run, text.size() - run);
}

}  // namespace

// Flattened: left to itself the compiler calls out for each quote it
// appends, which costs a short text more than its scan.
[[gnu::flatten]] void append_string(std::string& out, std::string_view text) {
  out.push_back('"');
  const std::size_t first = next_escaped(text, 0);
  if (first == text.size()) out.append(text);
  else append_escaped(out, text, first);
  out.push_back('"');
}

void append_unsigned(std::string& out, std::uint64_t n) {
  // Most numbers of a record are one digit long (flags, channels, counts).
  if (n < 10) {
    out.push_back(static_cast<char>('0' + n));
    return;
  }
  std::array<char, 24> buf{};
  const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), n).ptr;
  out.append(buf.data(), end);
}

void append_signed(std::string& out, std::int64_t n) {
  std::array<char, 24> buf{};
  const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), n).ptr;
  out.append(buf.data(), end);
}

void append_float(std::string& out, double d) {
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  if (d == 0) {
    out += std::signbit(d) ? "-0.0" : "0.0";
    return;
  }
  // Shortest round-trip digits in scientific form: "d.ddde+xx".
  std::array<char, 32> buf{};
  const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), d, std::chars_format::scientific).ptr;
  std::string_view sci(buf.data(), static_cast<std::size_t>(end - buf.data()));
  if (sci.front() == '-') {
    out.push_back('-');
    sci.remove_prefix(1);
  }
  const auto e_at = sci.find('e');
  std::string digits;
  for (char c : sci.substr(0, e_at))
    if (c != '.') digits.push_back(c);
  const int exponent = std::atoi(std::string(sci.substr(e_at + 1)).c_str());
  const int n = static_cast<int>(digits.size());

  if (exponent >= -5 && exponent <= 15) {
    if (exponent < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out += digits;
    } else if (exponent >= n - 1) {
      out += digits;
      out.append(static_cast<std::size_t>(exponent - n + 1), '0');
      out += ".0";
    } else {
      out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
      out.push_back('.');
      out.append(digits, static_cast<std::size_t>(exponent + 1));
    }
    return;
  }
  out.push_back(digits.front());
  if (n > 1) {
    out.push_back('.');
    out.append(digits, 1);
  }
  out.push_back('e');
  out.push_back(exponent >= 0 ? '+' : '-');
  append_unsigned(out, static_cast<std::uint64_t>(std::abs(exponent)));
}

void append_canonical(std::string& out, const Value& value) {
  switch (value.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
    case Value::value_t::binary: out += "null"; return;
    case Value::value_t::boolean: out += value.get_ref<const bool&>() ? "true" : "false"; return;
    case Value::value_t::number_unsigned: append_unsigned(out, value.get_ref<const std::uint64_t&>()); return;
    case Value::value_t::number_integer: append_signed(out, value.get_ref<const std::int64_t&>()); return;
    case Value::value_t::number_float: append_float(out, value.get_ref<const double&>()); return;
    case Value::value_t::string: append_string(out, value.get_ref<const std::string&>()); return;
    case Value::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& item : value.get_ref<const Array&>()) {
        if (!first) out.push_back(',');
        first = false;
        append_canonical(out, item);
      }
      out.push_back(']');
      return;
    }
    case Value::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : value.get_ref<const Object&>()) {
        if (!first) out.push_back(',');
        first = false;
        append_string(out, key);
        out.push_back(':');
        append_canonical(out, member);
      }
      out.push_back('}');
      return;
    }
  }
}

namespace {

template <class N>
std::size_t digits_size(N n) {
  std::array<char, 24> buf{};
  return static_cast<std::size_t>(std::to_chars(buf.data(), buf.data() + buf.size(), n).ptr - buf.data());
}

// Between the brackets of a list of n items or members: the n - 1 commas.
std::size_t commas(std::size_t n) { return n == 0 ? 0 : n - 1; }

}  // namespace

std::size_t canonical_size(const Value& value) {
  switch (value.type()) {
    case Value::value_t::null:
    case Value::value_t::discarded:
    case Value::value_t::binary: return 4;
    case Value::value_t::boolean: return value.get_ref<const bool&>() ? 4 : 5;
    case Value::value_t::number_unsigned: return digits_size(value.get_ref<const std::uint64_t&>());
    case Value::value_t::number_integer: return digits_size(value.get_ref<const std::int64_t&>());
    case Value::value_t::number_float: {
      std::string text;
      append_float(text, value.get_ref<const double&>());
      return text.size();
    }
    case Value::value_t::string: return string_text_size(value.get_ref<const std::string&>());
    case Value::value_t::array: {
      const auto& items = value.get_ref<const Array&>();
      std::size_t size = 2 + commas(items.size());
      for (const auto& item : items) size += canonical_size(item);
      return size;
    }
    case Value::value_t::object: {
      const auto& members = value.get_ref<const Object&>();
      std::size_t size = 2 + commas(members.size());
      for (const auto& [key, member] : members) size += string_text_size(key) + 1 + canonical_size(member);
      return size;
    }
  }
  return 0;
}

std::string canonical_text(const Value& value) {
  std::string out;
  append_canonical(out, value);
  return out;
}

}  // namespace core::json
