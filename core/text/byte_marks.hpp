#pragma once
// Tests on the eight bytes of a word at once, for the scans of texts that
// run byte by byte through thousands of ids and names: each byte's result is
// its high bit.

#include <cstdint>
#include <cstring>

namespace core::text::byte_marks {

inline constexpr std::uint64_t ones = 0x0101010101010101;
inline constexpr std::uint64_t highs = 0x8080808080808080;

// The eight bytes at `at` as they stand in memory.
[[nodiscard]] inline std::uint64_t load(const char* at) {
  std::uint64_t w = 0;
  std::memcpy(&w, at, sizeof w);
  return w;
}

// The bytes of `w` from `least` to `most`, both below 0x80. The sums cannot
// carry into the next byte, as the high bits are taken off first; a byte of
// 0x80 or above is never marked.
[[nodiscard]] constexpr std::uint64_t in_range(std::uint64_t w, unsigned char least, unsigned char most) {
  const std::uint64_t low = w & ~highs;
  return (low + ones * (0x80 - least)) & ~(low + ones * (0x7F - most)) & ~w & highs;
}

}  // namespace core::text::byte_marks
