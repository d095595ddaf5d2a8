#include "core/wasm/host_inputs.hpp"

#include <unistd.h>

#include <cstdlib>

#include "core/text/system_clock.hpp"

namespace core::wasm {
namespace {

class HostInputs final : public text::PlatformInputs {
 public:
  text::Uuid random_bytes() override {
    text::Uuid bytes{};
    // Without a secure random source no id may be made.
    if (getentropy(bytes.data(), bytes.size()) != 0) std::abort();
    return bytes;
  }
  std::uint64_t wall_clock_ms() override { return text::system_wall_clock_ms(); }
};

}  // namespace

text::PlatformInputs& host_inputs() {
  // Never destroyed: a reactor module has no end at which to run destructors.
  static auto* inputs = new HostInputs();
  return *inputs;
}

}  // namespace core::wasm
