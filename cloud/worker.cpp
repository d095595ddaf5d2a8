#include "cloud/worker.hpp"

#include <stdexcept>
#include <system_error>

#include "cloud/messages.hpp"
#include "cloud/round.hpp"
#include "cloud/settings_file.hpp"
#include "platform/threads/thread_name.hpp"

namespace cloud {
namespace {

using core::fail;

struct RoundStart {
  Config settings;
  std::uint64_t generation = 0;
};

bool must_wait(SharedState& shared, const Record& record) {
  return shared.held.load() || shared.surroundings.asleep() || !record.enabled || !record.requested;
}

// Waits for a round and starts it; none when the worker is to end. The
// counter is read before the lock goes, so a wake-up given in between ends
// the wait at once; a wait that ends with the counter unchanged timed out.
std::optional<RoundStart> next_round(SharedState& shared, std::chrono::milliseconds wait) {
  std::optional<LockedRecord> locked(shared.state.lock());
  if (locked->poisoned()) return std::nullopt;
  while (!shared.stopping.load() && must_wait(shared, **locked)) {
    const std::uint32_t seen = shared.wake.load();
    locked.reset();
    bool woken = false;
    {
      std::unique_lock<std::mutex> waiting(shared.wake_mutex);
      woken = shared.wake_signal.wait_for(waiting, wait, [&] { return shared.wake.load() != seen; });
    }
    locked.emplace(shared.state.lock());
    if (locked->poisoned()) return std::nullopt;
    if (!woken && (*locked)->enabled && !shared.surroundings.online_paused()) {
      (*locked)->requested = true;
      (*locked)->automatic = true;
    }
  }
  if (shared.stopping.load()) return std::nullopt;
  Record& record = **locked;
  shared.round_automatic.store(record.automatic);
  record.requested = false;
  record.automatic = false;
  record.busy = true;
  return RoundStart{record.settings(), record.generation};
}

// Records the round's outcome unless the link changed meanwhile; false when
// the lock is poisoned.
bool finish_round(SharedState& shared, const RoundStart& round, const core::Result<void>& outcome) {
  auto locked = shared.state.lock();
  if (locked.poisoned()) return false;
  locked->busy = false;
  if (locked->generation != round.generation) return true;
  if (outcome) {
    locked->error.clear();
    locked->last_success = shared.surroundings.unix_now();
  } else {
    locked->error = outcome.error().message;
  }
  return true;
}

// A failure that escaped a round leaves the state unknown: marked poisoned,
// every later holder asks for a restart.
void poison(SharedState& shared) {
  try {
    auto locked = shared.state.lock();
    throw std::runtime_error("cloud worker failed");
  } catch (const std::runtime_error&) {
  }
}

void run(SharedState& shared, std::chrono::milliseconds wait) {
  platform::name_this_thread("divadi-cloud");
  try {
    while (const auto round = next_round(shared, wait)) {
      const auto outcome = sync_round(shared, round->settings, round->generation);
      if (!finish_round(shared, *round, outcome)) return;
    }
  } catch (...) {
    poison(shared);
  }
}

Record initial_record(const StartSettings& start) {
  Record record;
  record.origin = start.config.origin;
  record.token = start.config.token;
  record.enabled = start.config.enabled;
  record.error = start.error;
  record.settings_damaged = start.damaged;
  return record;
}

}  // namespace

core::Result<std::unique_ptr<Worker>> Worker::start(std::shared_ptr<core::view::SharedLibrary> library,
                                                    const std::string& settings_path, WorkerOptions options) {
  const StartSettings start = read_start_settings(settings_path);
  auto client = options.clients ? options.clients(false) : nullptr;
  auto direct = options.clients ? options.clients(true) : nullptr;
  if (client == nullptr || direct == nullptr) return fail(std::string(messages::client_failed));
  auto shared = std::make_shared<SharedState>(settings_path, std::move(client), std::move(direct), std::move(library),
                                              initial_record(start), std::move(options.surroundings));
  std::unique_ptr<Worker> worker(new Worker(shared));
  try {
    worker->thread_ = std::thread([shared, wait = options.wait] { run(*shared, wait); });
  } catch (const std::system_error&) {
    return fail(std::string(messages::thread_failed));
  }
  return worker;
}

Worker::~Worker() {
  shared_->stopping.store(true);
  shared_->raise_wake();
  if (thread_.joinable()) thread_.join();
}

}  // namespace cloud
