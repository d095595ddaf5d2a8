#pragma once
// iCalendar content lines (RFC 5545 section 3.1): the text's line folding
// undone byte by byte, and each logical line read into a property with its
// name as written, its parameters and its value with escapes left in place.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core::agenda::ics {

struct Parameter {
  std::string name;                 // upper case
  std::vector<std::string> values;  // split at commas, as written: quotes kept
};

struct Property {
  std::string name;                  // as written
  std::vector<Parameter> params;     // in text order; empty when the line has none
  std::optional<std::string> value;  // as written; none when nothing follows the colon
};

// The logical lines of `text`: split at line feeds, one carriage return
// before each dropped, and a line that begins with a space or a tab joined
// to the one before without that character. Folds are undone on bytes, so
// a character that a fold split comes back whole.
[[nodiscard]] std::vector<std::string> unfold(std::string_view text);

// One logical line as a property: name, ";"-parameters, ":", value. Nothing
// when the line is not UTF-8, holds a control character other than tab, or
// breaks the syntax (a name or parameter name of other than letters, digits
// and "-", a parameter without "=", an unclosed or misplaced quote, no
// colon).
[[nodiscard]] std::optional<Property> read_content_line(std::string_view line);

}  // namespace core::agenda::ics
