#pragma once
// An atomic flag whose raise also wakes the service thread from its wait
// between passes, so that a change is acted on at once rather than at the
// next regular pass. Read and written like `std::atomic<bool>`.
//
// Thread rule: any thread may raise, read or take it.

#include <atomic>

#include "platform/threads/wake_descriptor.hpp"

namespace peer {

class WakingFlag {
 public:
  explicit WakingFlag(platform::WakeDescriptor& wakes) : wakes_(wakes) {}

  [[nodiscard]] bool load() const { return value_.load(); }
  explicit operator bool() const { return load(); }
  void store(bool raised) {
    value_.store(raised);
    if (raised) wakes_.wake();
  }
  WakingFlag& operator=(bool raised) {
    store(raised);
    return *this;
  }
  bool exchange(bool raised) {
    const bool was = value_.exchange(raised);
    if (raised) wakes_.wake();
    return was;
  }

 private:
  std::atomic<bool> value_{false};
  platform::WakeDescriptor& wakes_;
};

}  // namespace peer
