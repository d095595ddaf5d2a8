#pragma once
// The cloud worker: the thread "divadi-cloud" that runs one sync round at a
// time. It waits until a round is requested and the link is on, awake and
// not held, waking on every raise of `wake` and at least every 15 s; a
// time-out with the link on and online work not paused requests an
// automatic round, which sends through the direct client. Releasing the
// worker sets `stopping`, wakes the thread and joins it; a round in progress
// ends at its next checkpoint. An exception escaping a round poisons
// `state`: the thread ends and the actions ask for a restart.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "cloud/shared_state.hpp"
#include "core/result.hpp"

namespace cloud {

// Builds one of the two clients (direct-only or not); null when it cannot.
using ClientFactory = std::function<std::shared_ptr<Transport>(bool direct_only)>;

struct WorkerOptions {
  ClientFactory clients;
  Surroundings surroundings = system_surroundings();
  std::chrono::milliseconds wait = std::chrono::milliseconds(15'000);
};

class Worker {
 public:
  // Reads `cloud.json` at `settings_path` once, builds both clients and
  // starts the thread. "Online netwerkclient kon niet starten" or "Online
  // verbinding kon niet starten" when it cannot.
  [[nodiscard]] static core::Result<std::unique_ptr<Worker>> start(std::shared_ptr<core::view::SharedLibrary> library,
                                                                   const std::string& settings_path,
                                                                   WorkerOptions options);
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;
  ~Worker();

  [[nodiscard]] SharedState& shared() { return *shared_; }

 private:
  explicit Worker(std::shared_ptr<SharedState> shared) : shared_(std::move(shared)) {}
  std::shared_ptr<SharedState> shared_;
  std::thread thread_;
};

}  // namespace cloud
