#pragma once
// iCalendar content lines (RFC 5545 section 3.1): the text's line folding
// undone byte by byte, and each logical line read into a property with its
// name as written, its parameters and its value with escapes left in place.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::agenda::ics {

// A property's texts are views of the line it was read from.
struct Parameter {
  std::string name;         // upper case
  std::string_view values;  // as written, quotes kept: one value, or several parted by commas
};

// Calls `visit` with each value of a parameter that read_content_line read,
// in order: `values` split at the commas outside quotes, each as written.
// Read in place, as a list of them for every parameter of every line was
// a good part of reading a calendar.
template <class Visit>
void for_each_value(std::string_view values, Visit visit) {
  for (std::size_t at = 0;;) {
    // A quoted value holds no quote: it ends with the next one.
    const bool quoted = at < values.size() && values[at] == '"';
    const std::size_t end = std::min(quoted ? values.find('"', at + 1) + 1 : values.find(',', at), values.size());
    visit(values.substr(at, end - at));
    if (end == values.size()) return;
    at = end + 1;
  }
}

struct Property {
  std::string_view name;                  // as written
  std::vector<Parameter> params;          // in text order; empty when the line has none
  std::optional<std::string_view> value;  // as written; none when nothing follows the colon
};

// The logical lines of `text`: split at line feeds, one carriage return
// before each dropped, and a line that begins with a space or a tab joined
// to the one before without that character. Folds are undone on bytes, so
// a character that a fold split comes back whole. A line that no fold
// continues is a view of `text`; a joined one is a view of `joined`, which
// the call empties and gives room for every joined line at once, so that
// both must outlive the lines and `joined` stay untouched meanwhile.
[[nodiscard]] std::vector<std::string_view> unfold(std::string_view text, std::string& joined);

// One logical line as a property: name, ";"-parameters, ":", value. Nothing
// when the line is not UTF-8, holds a control character other than tab, or
// breaks the syntax (a name or parameter name of other than letters, digits
// and "-", a parameter without "=", an unclosed or misplaced quote, no
// colon).
[[nodiscard]] std::optional<Property> read_content_line(std::string_view line);

}  // namespace core::agenda::ics
