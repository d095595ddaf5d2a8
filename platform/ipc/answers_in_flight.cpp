#include "platform/ipc/answers_in_flight.hpp"

namespace platform::ipc {

void AnswersInFlight::begin() {
  std::lock_guard lock(mutex_);
  ++writing_;
}

void AnswersInFlight::end() {
  {
    std::lock_guard lock(mutex_);
    --writing_;
  }
  changed_.notify_all();
}

void AnswersInFlight::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
}

bool AnswersInFlight::stopping() const {
  std::lock_guard lock(mutex_);
  return stopping_;
}

void AnswersInFlight::wait_out(std::chrono::steady_clock::duration time) {
  std::unique_lock lock(mutex_);
  (void)changed_.wait_for(lock, time, [this] { return stopping_ && writing_ == 0; });
}

}  // namespace platform::ipc
