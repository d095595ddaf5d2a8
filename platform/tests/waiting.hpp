#pragma once
// What tests of threads and sockets wait with: a condition polled until it
// holds (never a fixed sleep standing in for "it is ready by now").

#include <chrono>
#include <functional>
#include <thread>

namespace platform::test {

// True as soon as `holds` does; false when it still does not after `limit`,
// which is generous because a loaded machine may be slow, never a timing
// that the test asserts.
inline bool eventually(const std::function<bool()>& holds, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < until) {
    if (holds()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return holds();
}

}  // namespace platform::test
