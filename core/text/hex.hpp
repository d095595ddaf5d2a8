#pragma once
// The value of one hexadecimal digit, for every reader of hex text (UUIDs,
// percent escapes, keys, JSON's \u escapes).

namespace core::text {

// Readers that must hand every other spelling on to a stricter path take
// lowercase digits only.
enum class HexCase { any, lowercase_only };

// 0 to 15, or -1 when `c` is no hex digit of the given case.
[[nodiscard]] constexpr int hex_digit(char c, HexCase letters = HexCase::any) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (letters == HexCase::any && c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace core::text
