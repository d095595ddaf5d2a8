/*
 * Reads one JSON value from the start of a text, in the narrow form that the canonical writer
 * uses, and tells where it ended. All methods share one cursor, `at_`: value_at looks at the first
 * character and hands over to object_at, array_at, string or number, which on success leave the
 * cursor just past what they read. White space between tokens is not skipped. A refusal travels up
 * as nullopt without a partial result, and means that this reader does not take the text, not that
 * the text is invalid JSON.
 */
#include "core/sync/canonical_reader.hpp"

#include <charconv>
#include <cstdint>
#include <string>
#include <system_error>

#include "core/json/float_text.hpp"
#include "core/text/hex.hpp"
#include "core/text/utf8.hpp"

namespace core::sync {
namespace {

using json::Array;
using json::Object;
using json::read_float;
using json::Value;

// Beyond the integer's range the full reader reads a float.
bool whole_number(std::from_chars_result read, const char* last) {
  return read.ec == std::errc() && read.ptr == last;
}

// Good for one prefix() call, as the cursor is not set back. The text is viewed and not copied, so
// it must outlive the reader.
class CanonicalReader {
 public:
  explicit CanonicalReader(std::string_view text) : text_(text) {}

  std::optional<CanonicalPrefix> prefix() {
    auto value = value_at(0);
    if (!value) return std::nullopt;
    // `at_` is now the number of bytes read; what follows is left to the caller. The text {"a":1}x
    // gives 7.
    return CanonicalPrefix{std::move(*value), at_};
  }

 private:
  [[nodiscard]] bool next_is(char c) const { return at_ < text_.size() && text_[at_] == c; }
  bool take(char c) {
    if (!next_is(c)) return false;
    ++at_;
    return true;
  }
  bool take_word(std::string_view word) {
    // substr stops at the end of the text, so a word that is cut off, such as "tru", compares
    // unequal.
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  // `depth` is the number of containers already open. It is checked before going down, which
  // bounds the recursion on deeply nested input.
  std::optional<Value> value_at(std::size_t depth) {
    if (at_ >= text_.size()) return std::nullopt;
    switch (text_[at_]) {
      case '{': return depth < canonical_reader_depth ? object_at(depth + 1) : std::nullopt;
      case '[': return depth < canonical_reader_depth ? array_at(depth + 1) : std::nullopt;
      case '"': {
        auto s = string();
        if (!s) return std::nullopt;
        return Value(std::move(*s));
      }
      case 't': return take_word("true") ? std::optional<Value>(Value(true)) : std::nullopt;
      case 'f': return take_word("false") ? std::optional<Value>(Value(false)) : std::nullopt;
      case 'n': return take_word("null") ? std::optional<Value>(Value(nullptr)) : std::nullopt;
      default: return number();
    }
  }

  std::optional<Value> object_at(std::size_t depth) {
    ++at_;
    Value out(Value::value_t::object);
    auto& members = *out.get_ptr<Object*>();
    if (take('}')) return out;
    for (;;) {
      auto key = string();
      if (!key || !take(':')) return std::nullopt;
      auto member = value_at(depth);
      if (!member) return std::nullopt;
      // Mostly in ascending order (a record's own order is not); a duplicate
      // is for the full reader's notes.
      const bool last = members.empty() || members.rbegin()->first < *key;
      // With `last` true the hint is exact and no search is needed. An equal key makes `last`
      // false and so reaches try_emplace, which does not insert it, and that ends the read.
      if (last) members.emplace_hint(members.end(), std::move(*key), std::move(*member));
      else if (!members.try_emplace(std::move(*key), std::move(*member)).second) return std::nullopt;
      if (take('}')) return out;
      if (!take(',')) return std::nullopt;
    }
  }

  std::optional<Value> array_at(std::size_t depth) {
    ++at_;
    Value out(Value::value_t::array);
    auto& items = *out.get_ptr<Array*>();
    if (take(']')) return out;
    for (;;) {
      auto item = value_at(depth);
      if (!item) return std::nullopt;
      items.push_back(std::move(*item));
      if (take(']')) return out;
      // After a comma the loop asks for another item, so [1,] is refused.
      if (!take(',')) return std::nullopt;
    }
  }

  void skip_digits() {
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
  }

  // Floats through the float text reader, as the full reader reads them.
  std::optional<Value> number() {
    const std::size_t start = at_;
    const bool negative = take('-');
    skip_digits();
    // No digit was read. Characters that start no value also end here, since value_at sends
    // everything it does not know to number().
    if (at_ == start + (negative ? 1 : 0)) return std::nullopt;
    const std::size_t integer_end = at_;
    // The scan only finds how far the number reaches; whether "1." or "1e" is one is for
    // read_float to decide.
    if (take('.')) skip_digits();
    if (take('e') || take('E')) {
      if (!take('+')) take('-');
      skip_digits();
    }
    const char* first = text_.data() + start;
    const char* last = text_.data() + at_;
    // The cursor has moved past the integer digits, so there is a point or an exponent: 1.0
    // becomes a float, 1 stays an integer.
    if (at_ != integer_end) {
      auto d = read_float(std::string_view(first, at_ - start));
      if (!d) return std::nullopt;
      return Value(*d);
    }
    // The sign picks the type: -5 is held as a signed integer, 5 as an unsigned one, which lets
    // values up to 18446744073709551615 through.
    if (negative) {
      std::int64_t n = 0;
      if (!whole_number(std::from_chars(first, last, n), last)) return std::nullopt;
      return Value(n);
    }
    std::uint64_t n = 0;
    if (!whole_number(std::from_chars(first, last, n), last)) return std::nullopt;
    return Value(n);
  }

  std::optional<std::string> string() {
    if (!take('"')) return std::nullopt;
    std::string out;
    bool beyond_ascii = false;
    // `run` is where the stretch not yet copied begins. Plain characters are only scanned, then
    // appended in one go at the next escape or at the closing quote.
    std::size_t run = at_;
    for (; at_ < text_.size(); ++at_) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '"') {
        // The old value of `at_` gives the length of the run, and the increment leaves the cursor
        // past the quote.
        out.append(text_, run, at_++ - run);
        // One check over the finished text is enough, because escape() yields only ASCII; a text
        // without high bytes needs none.
        if (beyond_ascii && !text::utf8::is_valid(out)) return std::nullopt;
        return out;
      }
      if (c < 0x20) return std::nullopt;
      if (c >= 0x80) beyond_ascii = true;
      if (c != '\\') continue;
      // Lyrics hold an escaped line break every few dozen bytes: room up to
      // the next quote, mostly the closing one, spares growing the text
      // over and over.
      if (out.empty()) reserve_to_quote(out, run);
      out.append(text_, run, at_ - run);
      const auto escaped = escape();
      if (!escaped) return std::nullopt;
      out.push_back(*escaped);
      // escape() stopped on its last character and the loop's own increment steps over it, so the
      // next run begins one further on.
      run = at_ + 1;
    }
    return std::nullopt;
  }

  void reserve_to_quote(std::string& out, std::size_t from) const {
    // An escaped quote ends the search early. The room is then too small, but appending still
    // grows the text as needed.
    const auto quote = text_.find('"', at_);
    if (quote != std::string_view::npos) out.reserve(quote - from);
  }

  // The escapes the canonical writer uses; `at_` ends on the escape's last
  // character.
  std::optional<char> escape() {
    if (++at_ >= text_.size()) return std::nullopt;
    switch (text_[at_]) {
      case '"': return '"';
      case '\\': return '\\';
      case 'b': return '\b';
      case 't': return '\t';
      case 'n': return '\n';
      case 'f': return '\f';
      case 'r': return '\r';
      case 'u': {
        // The length is checked before the two hex digits are read, so an escape cut off by the
        // end of the text is refused.
        if (text_.substr(at_ + 1, 2) != "00" || at_ + 4 >= text_.size()) return std::nullopt;
        const int high = text::hex_digit(text_[at_ + 3], text::HexCase::lowercase_only);
        const int low = text::hex_digit(text_[at_ + 4], text::HexCase::lowercase_only);
        // A first digit of at most 7 keeps the result in ASCII, where one char is a whole
        // character: 001f gives 1 * 16 + 15 = 31, while 0080 is refused.
        if (high < 0 || high > 7 || low < 0) return std::nullopt;
        at_ += 4;
        return static_cast<char>(high * 16 + low);
      }
      default: return std::nullopt;
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::optional<CanonicalPrefix> read_canonical_prefix(std::string_view text) { return CanonicalReader(text).prefix(); }

}  // namespace core::sync
