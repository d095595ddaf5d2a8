#pragma once
// The bridge's threads, owned by the bridge guard. Each holds only a weak
// reference to the shared record and upgrades it for one pass of its loop;
// between passes it rests on the bridge's closing stop, so closing the
// bridge ends every rest at once and the guard joins the threads within
// one bounded wait.

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "browser-bridge/server/bridge_shared.hpp"
#include "platform/threads/thread_group.hpp"

namespace browser_bridge::server {

using BridgeThreadBody = std::function<void(std::weak_ptr<BridgeShared>)>;

// Longer than the slowest loop pass of a bridge thread (a revocation pull
// waits up to 5 s for its peer, but drops the wait when the bridge closes).
inline constexpr std::chrono::milliseconds bridge_pass_limit{6000};

class BridgeThreads {
 public:
  // Starts `body` on a thread of the group, named `name`. A thread the
  // system cannot give ends the program: a bridge without one of its
  // threads would look alive and serve nothing.
  void start(std::string_view name, std::weak_ptr<BridgeShared> bridge, BridgeThreadBody body);

  // Waits up to `bridge_pass_limit` in all for every thread to end.
  void join();

 private:
  platform::ThreadGroup group_;
};

// Rests between two passes of a bridge thread's loop: up to `pause`, or
// until the bridge closes; at once when it is closed or gone.
void rest_between_passes(const std::weak_ptr<BridgeShared>& bridge, std::chrono::milliseconds pause);

// The bridge threads of this process that have not ended; for tests, which
// wait on it to see that a released bridge leaves nothing running.
[[nodiscard]] int live_bridge_threads();

// Waits up to `limit` for every bridge thread to end; whether they did. A
// process that ends while one of them is still inside OpenSSL crashes in
// OpenSSL's exit clean-up; the guard joins its own threads, and a process
// whose guards may outlive one of its parts waits here before it ends.
bool wait_for_bridge_threads(std::chrono::milliseconds limit);

}  // namespace browser_bridge::server
