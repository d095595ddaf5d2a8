#pragma once
// What core needs from the platform but may not take itself: random bytes and
// the wall clock. The application passes the system's own sources; tests pass
// fakes. Calls come from the thread that runs the core operation.

#include <cstdint>
#include <string>

#include "core/text/uuid.hpp"

namespace core::text {

class PlatformInputs {
 public:
  virtual ~PlatformInputs() = default;

  // 16 bytes from a cryptographically secure source.
  [[nodiscard]] virtual Uuid random_bytes() = 0;
  // Whole milliseconds since 1970-01-01 00:00 UTC; 0 when the system clock
  // reads an earlier time.
  [[nodiscard]] virtual std::uint64_t wall_clock_ms() = 0;
};

// A fresh random UUID (version 4, variant 1) in the hyphenated lower-case form.
[[nodiscard]] std::string random_uuid_text(PlatformInputs& inputs);

}  // namespace core::text
