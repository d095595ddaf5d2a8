#include "core/json/float_text.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace core::json {
namespace {

// Halfway points between doubles have at most 767 significant digits, so the
// digits past these only matter as "something more": a nonzero tail is kept
// as one extra digit 1, which lies on the same side of every halfway point.
constexpr std::size_t kept_digits = 768;

// No text of real length brings an exponent beyond this back into range.
constexpr std::int64_t exponent_cap = std::int64_t{1} << 40;

__extension__ using Wide = unsigned __int128;  // both compilers have it, wasm32 too

// 10^0 to 10^19, the powers of ten below 2^64.
constexpr auto small_powers = [] {
  std::array<std::uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t k = 1; k < powers.size(); ++k) powers[k] = powers[k - 1] * 10;
  return powers;
}();

// Every power of ten up to 1e22 is an exact double.
constexpr std::array<double, 23> exact_powers = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                                 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

struct Decimal {
  bool negative = false;
  std::string digits;      // significant digits: no leading or trailing zeros
  std::int64_t point = 0;  // the value is 0.digits × 10^point
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::optional<Decimal> scan(std::string_view text) {
  Decimal d;
  std::size_t i = 0;
  bool dropped = false;  // a nonzero digit past kept_digits
  const auto peek = [&] { return i < text.size() ? text[i] : '\0'; };
  const auto take_digit = [&](bool before_point) {
    const char c = text[i++];
    if (d.digits.empty() && c == '0') {
      if (!before_point) --d.point;
      return;
    }
    if (before_point) ++d.point;
    if (d.digits.size() < kept_digits) d.digits.push_back(c);
    else dropped = dropped || c != '0';
  };

  if (peek() == '-') {
    d.negative = true;
    ++i;
  }
  if (!is_digit(peek())) return std::nullopt;
  if (peek() == '0' && i + 1 < text.size() && is_digit(text[i + 1])) return std::nullopt;
  while (is_digit(peek())) take_digit(true);
  if (peek() == '.') {
    ++i;
    if (!is_digit(peek())) return std::nullopt;
    while (is_digit(peek())) take_digit(false);
  }
  if (peek() == 'e' || peek() == 'E') {
    ++i;
    bool minus = false;
    if (peek() == '+' || peek() == '-') minus = text[i++] == '-';
    if (!is_digit(peek())) return std::nullopt;
    std::int64_t exponent = 0;
    while (is_digit(peek())) exponent = std::min(exponent_cap, exponent * 10 + (text[i++] - '0'));
    d.point += minus ? -exponent : exponent;
  }
  if (i != text.size()) return std::nullopt;
  if (dropped) d.digits.push_back('1');
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// An unsigned integer of up to 4096 bits: room for 10^1100 and 64 more bits,
// the most that a kept decimal in double range needs.
class Big {
 public:
  void multiply(std::uint64_t factor) {
    Wide carry = 0;
    for (std::size_t k = 0; k < size_; ++k) {
      carry += Wide{limbs_[k]} * factor;
      limbs_[k] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    for (; carry != 0; carry >>= 32) push(static_cast<std::uint32_t>(carry));
  }

  void add(std::uint64_t addend) {
    Wide carry = addend;
    for (std::size_t k = 0; k < size_ && carry != 0; ++k) {
      carry += limbs_[k];
      limbs_[k] = static_cast<std::uint32_t>(carry);
      carry >>= 32;
    }
    for (; carry != 0; carry >>= 32) push(static_cast<std::uint32_t>(carry));
  }

  void multiply_pow10(std::int64_t exponent) {
    for (; exponent >= 19; exponent -= 19) multiply(small_powers[19]);
    multiply(small_powers[static_cast<std::size_t>(exponent)]);
  }

  void shift_left(std::int64_t bits) {
    if (size_ == 0) return;
    const auto words = static_cast<std::size_t>(bits / 32);
    const auto rest = static_cast<unsigned>(bits % 32);
    assert(size_ + words + 1 <= limbs_.size());
    limbs_[size_ + words] = 0;
    for (std::size_t k = size_; k-- > 0;) {
      const std::uint64_t moved = std::uint64_t{limbs_[k]} << rest;
      limbs_[k + words + 1] |= static_cast<std::uint32_t>(moved >> 32);
      limbs_[k + words] = static_cast<std::uint32_t>(moved);
    }
    std::fill_n(limbs_.begin(), words, 0);
    size_ += words + 1;
    trim();
  }

  // *this -= other; requires *this >= other.
  void subtract(const Big& other) {
    std::int64_t borrow = 0;
    for (std::size_t k = 0; k < size_; ++k) {
      std::int64_t d = std::int64_t{limbs_[k]} - borrow - (k < other.size_ ? std::int64_t{other.limbs_[k]} : 0);
      borrow = d < 0 ? 1 : 0;
      limbs_[k] = static_cast<std::uint32_t>(d + (borrow << 32));
    }
    assert(borrow == 0);
    trim();
  }

  [[nodiscard]] std::int64_t bit_length() const {
    if (size_ == 0) return 0;
    return static_cast<std::int64_t>(32 * (size_ - 1) + std::bit_width(limbs_[size_ - 1]));
  }
  // The 64 bits from bit `from` up.
  [[nodiscard]] std::uint64_t bits_from(std::int64_t from) const {
    const auto word = static_cast<std::size_t>(from / 32);
    if (word >= size_) return 0;
    Wide bits = 0;
    for (std::size_t k = std::min(word + 3, size_); k-- > word;) bits = (bits << 32) | limbs_[k];
    return static_cast<std::uint64_t>(bits >> (from % 32));
  }
  // Whether any bit below `at` is set.
  [[nodiscard]] bool any_below(std::int64_t at) const {
    const auto word = static_cast<std::size_t>(at / 32);
    for (std::size_t k = 0; k < std::min(word, size_); ++k)
      if (limbs_[k] != 0) return true;
    return word < size_ && (limbs_[word] & ((std::uint32_t{1} << (at % 32)) - 1)) != 0;
  }

  friend int compare(const Big& a, const Big& b) {
    if (a.size_ != b.size_) return a.size_ < b.size_ ? -1 : 1;
    for (std::size_t k = a.size_; k-- > 0;)
      if (a.limbs_[k] != b.limbs_[k]) return a.limbs_[k] < b.limbs_[k] ? -1 : 1;
    return 0;
  }

 private:
  void push(std::uint32_t limb) {
    assert(size_ < limbs_.size());
    limbs_[size_++] = limb;
  }
  void trim() {
    while (size_ > 0 && limbs_[size_ - 1] == 0) --size_;
  }

  std::array<std::uint32_t, 128> limbs_{};
  std::size_t size_ = 0;
};

Big big_from_digits(std::string_view digits) {
  Big n;
  for (std::size_t at = 0; at < digits.size(); at += 19) {
    const auto chunk = digits.substr(at, 19);
    std::uint64_t value = 0;
    for (char c : chunk) value = value * 10 + static_cast<std::uint64_t>(c - '0');
    n.multiply(small_powers[chunk.size()]);
    n.add(value);
  }
  return n;
}

// floor(a / b), which must be below 2^64, and whether it was inexact. The
// leading 127 bits of a over the leading 64 of b overshoot by at most two.
std::pair<std::uint64_t, bool> divide(const Big& a, const Big& b) {
  const std::int64_t from = std::max<std::int64_t>(0, b.bit_length() - 64);
  const Wide a_top = (Wide{a.bits_from(from + 64)} << 64) | a.bits_from(from);
  const Wide estimate = a_top / b.bits_from(from);
  std::uint64_t q = estimate > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(estimate);
  Big product = b;
  product.multiply(q);
  while (compare(product, a) > 0) {
    product.subtract(b);
    --q;
  }
  return {q, compare(product, a) != 0};
}

// (q + f) × 2^exp2 rounded to the nearest double, ties to even, where
// 0 <= f < 1 and f > 0 exactly when `inexact`; q must not be zero.
double round_binary(std::uint64_t q, std::int64_t exp2, bool inexact) {
  assert(q != 0);
  const int width = std::bit_width(q);
  q <<= 64 - width;
  exp2 -= 64 - width;
  const std::int64_t lead = exp2 + 63;  // the exponent of the leading bit
  if (lead > 1023) return std::numeric_limits<double>::infinity();
  const std::int64_t keep = lead >= -1022 ? 53 : lead + 1075;  // bits the double holds
  if (keep < 0) return 0.0;
  if (keep == 0) return q > (std::uint64_t{1} << 63) || inexact ? std::numeric_limits<double>::denorm_min() : 0.0;
  const auto drop = static_cast<int>(64 - keep);
  std::uint64_t m = q >> drop;
  const std::uint64_t rest = q & ((std::uint64_t{1} << drop) - 1);
  const std::uint64_t half = std::uint64_t{1} << (drop - 1);
  if (rest > half || (rest == half && (inexact || (m & 1) != 0))) ++m;
  return std::ldexp(static_cast<double>(m), static_cast<int>(exp2 + drop));
}

double magnitude(const Decimal& d) {
  if (d.digits.empty() || d.point < -330) return 0.0;
  if (d.point > 310) return std::numeric_limits<double>::infinity();
  const auto count = static_cast<std::int64_t>(d.digits.size());
  const std::int64_t exp10 = d.point - count;  // the value is digits × 10^exp10
  if (count <= 15 && exp10 >= -22 && exp10 <= 22) {
    // Both operands are exact, so the one rounding of the operation is the
    // nearest double.
    std::uint64_t m = 0;
    for (char c : d.digits) m = m * 10 + static_cast<std::uint64_t>(c - '0');
    const auto m_double = static_cast<double>(m);
    return exp10 >= 0 ? m_double * exact_powers[static_cast<std::size_t>(exp10)]
                      : m_double / exact_powers[static_cast<std::size_t>(-exp10)];
  }
  Big n = big_from_digits(d.digits);
  if (exp10 >= 0) {
    n.multiply_pow10(exp10);
    const std::int64_t from = std::max<std::int64_t>(0, n.bit_length() - 64);
    return round_binary(n.bits_from(from), from, n.any_below(from));
  }
  Big divisor;
  divisor.add(1);
  divisor.multiply_pow10(-exp10);
  // Scale so that the quotient has 63 or 64 bits.
  const std::int64_t shift = divisor.bit_length() - n.bit_length() + 63;
  if (shift >= 0) n.shift_left(shift);
  else divisor.shift_left(-shift);
  const auto [q, inexact] = divide(n, divisor);
  return round_binary(q, -shift, inexact);
}

}  // namespace

std::optional<double> read_float(std::string_view text) {
  const auto decimal = scan(text);
  if (!decimal) return std::nullopt;
  const double value = magnitude(*decimal);
  return decimal->negative ? -value : value;
}

}  // namespace core::json
