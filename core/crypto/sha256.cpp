/*
 * Computes SHA-256 over input that may arrive in pieces. Each update passes whole 64-byte blocks
 * to the block function and keeps the remainder in a buffer for the next call; finish sends the
 * padding through the same path and reads the digest from the state. The block function is an
 * accelerated one where available, else the portable one here.
 */
#include "core/crypto/sha256.hpp"

#include <cstring>

#include "core/crypto/sha256_blocks.hpp"

namespace core::crypto {
namespace {

// `n` must lie between 1 and 31, since a shift by 0 or 32 would make one of the two shifts
// undefined or wrong.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

std::uint32_t load_be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void compress_block(State& state, const std::uint8_t* block) {
  std::array<std::uint32_t, 64> w{};
  for (int i = 0; i < 16; ++i) w[i] = load_be32(block + 4 * i);
  for (int i = 16; i < 64; ++i) {
    const auto s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const auto s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  // These are copies: `state` must keep its old words until the sums at the end add the results to
  // them.
  auto [a, b, c, d, e, f, g, h] = state;
  for (int i = 0; i < 64; ++i) {
    const auto s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
    const auto ch = (e & f) ^ (~e & g);
    const auto t1 = h + s1 + ch + round_constants[i] + w[i];
    const auto s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
    const auto maj = (a & b) ^ (a & c) ^ (b & c);
    const auto t2 = s0 + maj;
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  const std::array<std::uint32_t, 8> add = {a, b, c, d, e, f, g, h};
  for (int i = 0; i < 8; ++i) state[i] += add[i];
}

// The choice is made at the first call and kept for the rest of the run.
BlockFunction chosen_blocks() {
  static const BlockFunction f = [] {
    const BlockFunction accelerated = accelerated_blocks();
    return accelerated != nullptr ? accelerated : compress_portable;
  }();
  return f;
}

}  // namespace

void compress_portable(State& state, const std::uint8_t* blocks, std::size_t count) {
  for (; count > 0; --count, blocks += 64) compress_block(state, blocks);
}

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// With 10 bytes buffered, an update of 150 uses 54 to fill the buffer, compresses one block
// straight from the input and buffers the last 32.
void Sha256::update(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  length_ += n;
  if (buffered_ > 0) {
    const std::size_t take = std::min(n, buffer_.size() - buffered_);
    std::memcpy(buffer_.data() + buffered_, p, take);
    buffered_ += take;
    p += take;
    n -= take;
    if (buffered_ < buffer_.size()) return;
    chosen_blocks()(state_, buffer_.data(), 1);
    buffered_ = 0;
  }
  chosen_blocks()(state_, p, n / 64);
  p += n / 64 * 64;
  n %= 64;
  if (n > 0) std::memcpy(buffer_.data(), p, n);
  buffered_ = n;
}

void Sha256::update(std::string_view bytes) {
  update(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

Digest Sha256::finish() {
  // Taken before the padding goes through update, which adds to length_ as well.
  const std::uint64_t bits = length_ * 8;
  std::array<std::uint8_t, 72> pad{};
  pad[0] = 0x80;
  // The padding ends 8 bytes short of a block boundary, leaving room for the length. With 55 bytes
  // buffered pad_len is 1; with 56 the length no longer fits, so pad_len is 64 and a second block
  // follows. That case fills all 72 bytes of `pad`.
  const std::size_t pad_len = (buffered_ < 56 ? 56 : 120) - buffered_;
  for (int i = 0; i < 8; ++i)
    pad[pad_len + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  update(std::span<const std::uint8_t>(pad.data(), pad_len + 8));
  Digest out{};
  for (std::size_t i = 0; i < 8; ++i)
    for (std::size_t k = 0; k < 4; ++k) out[4 * i + k] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * k));
  return out;
}

Digest sha256(std::string_view bytes) {
  Sha256 h;
  h.update(bytes);
  return h.finish();
}

// Writes the high half of each byte first, in lower case: 0x0f becomes "0f".
std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char hex[] = "0123456789abcdef";
  // Sized once and written by index: every revision id passes through here.
  std::string out(bytes.size() * 2, '\0');
  char* to = out.data();
  for (auto b : bytes) {
    *to++ = hex[b >> 4];
    *to++ = hex[b & 15];
  }
  return out;
}

std::string sha256_hex(std::string_view bytes) { return to_hex(sha256(bytes)); }

}  // namespace core::crypto
