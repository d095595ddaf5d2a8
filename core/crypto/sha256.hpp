#pragma once
// SHA-256 (FIPS 180-4), with a portable block function so that the native
// program and the browser core hash alike; where the processor has SHA
// instructions they do the block work.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace core::crypto {

using Digest = std::array<std::uint8_t, 32>;

class Sha256 {
 public:
  Sha256();
  void update(std::string_view bytes);
  void update(std::span<const std::uint8_t> bytes);
  // Ends the hash; the object must not be updated afterwards.
  [[nodiscard]] Digest finish();

 private:
  std::array<std::uint32_t, 8> state_;
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t buffered_ = 0;
  std::uint64_t length_ = 0;  // bytes hashed so far
};

[[nodiscard]] Digest sha256(std::string_view bytes);
// Lower-case hexadecimal of the digest: 64 characters.
[[nodiscard]] std::string sha256_hex(std::string_view bytes);
[[nodiscard]] std::string to_hex(std::span<const std::uint8_t> bytes);

}  // namespace core::crypto
