#pragma once
// The output's switch and life-cycle flags, read and written without the
// output lock by any thread.

#include <atomic>
#include <cstdint>

namespace output {

struct OutputFlags {
  std::atomic<std::uint64_t> generation{1};  // raised by every switch-off; a job may only go out in its own
  std::atomic<bool> armed{false};
  std::atomic<bool> stop{false};
  std::atomic<bool> sleeping{false};
};

}  // namespace output
