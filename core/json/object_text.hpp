#pragma once
// Writing one JSON object straight into text, members in the order the
// writer puts them: the form for records whose declared member order must
// survive, which a JSON value (ordered by key) cannot keep.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/canonical.hpp"

namespace core::json {

namespace object_detail {
// Not usable in a constant: a key that calls it fails to compile.
[[noreturn]] inline void refuse_key_name() { std::abort(); }
}  // namespace object_detail

// A member's key as ObjectText writes it, `,"name":`, made when the program
// is compiled: records are written by the thousand, and scanning each key for
// escapes cost about as much as writing the value it names. Only for names
// that need no escape and are at most 60 bytes long; any other name fails to
// compile in a constant key, and ends the program in any other.
class Key {
 public:
  constexpr explicit Key(std::string_view name) {
    if (name.size() + 4 > bytes_.size()) object_detail::refuse_key_name();
    bytes_[size_++] = ',';
    bytes_[size_++] = '"';
    for (const char c : name) {
      if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') object_detail::refuse_key_name();
      bytes_[size_++] = c;
    }
    bytes_[size_++] = '"';
    bytes_[size_++] = ':';
  }

  // The key's text, with the comma that comes before every member but the first.
  [[nodiscard]] constexpr std::string_view text(bool first) const {
    const std::size_t skip = first ? 1 : 0;
    return {bytes_.data() + skip, size_ - skip};
  }

 private:
  std::array<char, 64> bytes_{};
  std::size_t size_ = 0;
};

class ObjectText {
 public:
  // Appends the opening brace; `out` must outlive this writer.
  explicit ObjectText(std::string& out) : out_(out) { out_.push_back('{'); }

  // Appends the separator and the member's key with its colon; the caller
  // then appends the value to the returned text.
  std::string& member(std::string_view name) {
    if (!first_) out_.push_back(',');
    first_ = false;
    append_string(out_, name);
    out_.push_back(':');
    return out_;
  }

  // The same with a key made beforehand.
  std::string& member(const Key& key) {
    out_.append(key.text(first_));
    first_ = false;
    return out_;
  }

  void flag(std::string_view name, bool on) { member(name) += on ? "true" : "false"; }
  void number(std::string_view name, std::uint64_t n) { append_unsigned(member(name), n); }
  void text(std::string_view name, std::string_view text) { append_string(member(name), text); }
  void number(const Key& key, std::uint64_t n) { append_unsigned(member(key), n); }
  void text(const Key& key, std::string_view text) { append_string(member(key), text); }
  void text_or_null(std::string_view name, const std::optional<std::string>& text) {
    if (text) {
      this->text(name, *text);
      return;
    }
    member(name) += "null";
  }

  // Appends the closing brace.
  void close() { out_.push_back('}'); }

 private:
  std::string& out_;
  bool first_ = true;
};

// Appends a JSON array of `items`, each written by `append_item(out, item)`.
template <class Items, class AppendItem>
void append_array(std::string& out, const Items& items, AppendItem append_item) {
  out.push_back('[');
  bool first = true;
  for (const auto& item : items) {
    if (!first) out.push_back(',');
    first = false;
    append_item(out, item);
  }
  out.push_back(']');
}

}  // namespace core::json
