#include "browser-bridge/server/bridge_threads.hpp"

#include <atomic>
#include <cstdlib>
#include <system_error>
#include <thread>

namespace browser_bridge::server {

namespace {
std::atomic<int> live_threads{0};
}

void start_bridge_thread(std::weak_ptr<BridgeShared> bridge, BridgeThreadBody body) {
  live_threads.fetch_add(1);
  try {
    std::thread([bridge = std::move(bridge), body = std::move(body)]() mutable {
      body(std::move(bridge));
      live_threads.fetch_sub(1);
    }).detach();
  } catch (const std::system_error&) {
    std::abort();
  }
}

int live_bridge_threads() { return live_threads.load(); }

bool wait_for_bridge_threads(std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (live_threads.load() > 0) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace browser_bridge::server
