#pragma once
// Save runners for tests, each standing for one way a thread beside the
// library thread can come round to its step.

#include <functional>
#include <future>
#include <utility>

#include "core/library/save.hpp"

namespace core::testing {

// Runs the step as soon as it is started, before the caller gets anywhere,
// as a thread that starts at once would.
class AtOnce final : public library::SaveRunner {
 public:
  void start(std::function<Result<void>()> step) override { done_ = step(); }
  Result<void> wait() override { return std::exchange(done_, ok()); }

 private:
  Result<void> done_ = ok();
};

// Holds the step until it is waited for, after the caller's own work, as a
// thread that has not come round to it yet would.
class HeldSteps final : public library::SaveRunner {
 public:
  void start(std::function<Result<void>()> step) override { step_ = std::move(step); }
  Result<void> wait() override { return std::exchange(step_, nullptr)(); }
  [[nodiscard]] bool holding() const { return step_ != nullptr; }

 private:
  std::function<Result<void>()> step_;
};

// Never runs the step, as a thread that could not start: waiting answers a
// failure.
class Unstarted final : public library::SaveRunner {
 public:
  void start(std::function<Result<void>()>) override { ++started; }
  Result<void> wait() override { return fail("geen thread"); }
  int started = 0;
};

// Runs the step on a thread of its own, side by side with the caller.
class OwnThread final : public library::SaveRunner {
 public:
  void start(std::function<Result<void>()> step) override {
    pending_ = std::async(std::launch::async, std::move(step));
  }
  Result<void> wait() override { return pending_.get(); }

 private:
  std::future<Result<void>> pending_;
};

}  // namespace core::testing
