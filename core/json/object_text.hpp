#pragma once
// Writing one JSON object straight into text, members in the order the
// writer puts them: the form for records whose declared member order must
// survive, which a JSON value (ordered by key) cannot keep.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/json/canonical.hpp"

namespace core::json {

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

  void flag(std::string_view name, bool on) { member(name) += on ? "true" : "false"; }
  void number(std::string_view name, std::uint64_t n) { append_unsigned(member(name), n); }
  void text(std::string_view name, std::string_view text) { append_string(member(name), text); }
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
