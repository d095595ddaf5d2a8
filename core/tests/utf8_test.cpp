#include "core/text/utf8.hpp"

#include <gtest/gtest.h>

namespace core {
namespace {

// Blank means empty or only Unicode white space; any other character, or broken UTF-8, is not blank.
TEST(IsBlank, WhiteSpaceOnly) {
  for (const char* text : {"", " ", "   ", "\t\n\r\v\f", "\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x8A",
                           "\xE2\x80\xA8\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"})
    EXPECT_TRUE(is_blank(text)) << text;
  for (const char* text : {"a", " a ", "\xE2\x80\x8B", "\xE2\x80\x8B", "\xC2", "\x1F"})
    EXPECT_FALSE(is_blank(text)) << text;
}

}  // namespace
}  // namespace core
