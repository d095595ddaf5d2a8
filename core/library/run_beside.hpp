#pragma once
// Two parts of one piece of work side by side: one on a runner's thread,
// the other on the caller's.

#include <optional>
#include <utility>

#include "core/library/save.hpp"

namespace core::library {

// Runs `there` on `runner`'s thread while `here` runs on this one, and
// answers both outcomes once both are over. Where the runner could not start
// its step, `there` runs here after `here`. Both may read what the caller
// holds, but neither may change what the other reads.
template <class There, class Here>
[[nodiscard]] auto run_beside(SaveRunner& runner, There there, Here here) {
  std::optional<decltype(there())> far;
  runner.start([&]() -> Result<void> {
    far.emplace(there());
    return ok();
  });
  auto near = here();
  (void)runner.wait();
  if (!far) far.emplace(there());
  return std::pair{std::move(*far), std::move(near)};
}

}  // namespace core::library
