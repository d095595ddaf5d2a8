/*
 * Declares the lookup data for lower-casing and character classes as plain arrays of structs, each
 * with its element count in a separate constant.
 */
#pragma once
// The generated Unicode tables (see cmake/gen_unicode.py); read through
// core/text/unicode.hpp, not directly.

#include <cstddef>

namespace core::text::unicode_tables {

struct LowerPair {
  char32_t from, to;
};
struct SpecialLower {
  char32_t from;
  char32_t to[3];
  unsigned char length;
};
struct CodeRange {
  char32_t first, last;
};

// The arrays are declared without a bound, so sizeof cannot give their length here.
extern const LowerPair simple_lower[];
extern const std::size_t simple_lower_count;
extern const SpecialLower special_lower[];
extern const std::size_t special_lower_count;
extern const CodeRange cased[];
extern const std::size_t cased_count;
extern const CodeRange case_ignorable[];
extern const std::size_t case_ignorable_count;
extern const CodeRange white_space[];
extern const std::size_t white_space_count;

}  // namespace core::text::unicode_tables
