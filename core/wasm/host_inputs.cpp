#include "core/wasm/host_inputs.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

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
  std::uint64_t wall_clock_ms() override {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
  }
};

}  // namespace

text::PlatformInputs& host_inputs() {
  // Never destroyed: a reactor module has no end at which to run destructors.
  static auto* inputs = new HostInputs();
  return *inputs;
}

}  // namespace core::wasm
