#pragma once
// Platform inputs for tests: random bytes that differ on every call but are
// the same in every run, and a wall clock that stands still unless moved.
// The random bytes may be drawn from several threads, as the real ones are
// (a song choice on the caller's, a new session on the output worker's).

#include <atomic>
#include <cstdint>

#include "core/text/platform_inputs.hpp"

namespace core::testing {

class FakeInputs : public text::PlatformInputs {
 public:
  explicit FakeInputs(std::uint64_t now_ms = 1'000) : now_ms_(now_ms) {}
  // A copy draws on from where the original stood.
  FakeInputs(const FakeInputs& other) : now_ms_(other.now_ms_), draws_(other.draws()) {}
  FakeInputs& operator=(const FakeInputs& other) {
    now_ms_ = other.now_ms_;
    draws_ = other.draws();
    return *this;
  }

  text::Uuid random_bytes() override {
    text::Uuid bytes{};
    const auto draw = ++draws_;
    for (std::size_t i = 0; i < 8; ++i) bytes[15 - i] = static_cast<std::uint8_t>(draw >> (8 * i));
    return bytes;
  }
  std::uint64_t wall_clock_ms() override { return now_ms_; }
  void move_clock_ms(std::uint64_t by) { now_ms_ += by; }

  [[nodiscard]] std::uint64_t draws() const { return draws_; }

 private:
  std::uint64_t now_ms_;
  std::atomic<std::uint64_t> draws_ = 0;
};

}  // namespace core::testing
