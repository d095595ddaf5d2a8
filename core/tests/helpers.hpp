#pragma once
// The helpers that core's tests share: the message of a result, and texts
// of a chosen length for limit tables.

#include <cstddef>
#include <string>
#include <string_view>

#include "core/result.hpp"

namespace core::testing {

// The user message of a failed result; the empty text for a success.
template <class T>
[[nodiscard]] std::string message_of(const Result<T>& result) {
  return result.ok() ? std::string() : result.error().message;
}

[[nodiscard]] inline std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += piece;
  return out;
}

inline constexpr std::string_view e_acute = "\xc3\xa9";         // two bytes, one character
inline constexpr std::string_view guitar = "\xf0\x9f\x8e\xb8";  // four bytes, one character

}  // namespace core::testing
