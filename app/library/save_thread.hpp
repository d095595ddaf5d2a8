#pragma once
// The file step of a library save on a thread of its own, so that the
// library thread builds its reply while the file is written and flushed.

#include <functional>
#include <future>

#include "core/library/save.hpp"

namespace app {

class SaveThread final : public core::library::SaveRunner {
 public:
  void start(std::function<core::Result<void>()> step) override {
    pending_ = std::async(std::launch::async, std::move(step));
  }
  [[nodiscard]] core::Result<void> wait() override { return pending_.get(); }

 private:
  std::future<core::Result<void>> pending_;
};

}  // namespace app
