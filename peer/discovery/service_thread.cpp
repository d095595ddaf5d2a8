#include "peer/discovery/service_thread.hpp"

#include <chrono>
#include <string_view>
#include <thread>

#include "network/activity.hpp"
#include "peer/config/discovery.hpp"
#include "peer/discovery/auto_follow.hpp"
#include "peer/discovery/beacon.hpp"
#include "peer/discovery/dial_schedule.hpp"
#include "peer/discovery/messages.hpp"
#include "peer/steps/session_parts.hpp"
#include "peer/session/session_tasks.hpp"
#include "platform/threads/thread_group.hpp"
#include "platform/threads/wake_descriptor.hpp"

namespace peer {
namespace {

using namespace std::chrono_literals;

constexpr auto idle_look = 150ms;
constexpr auto bind_retry = 500ms;
constexpr auto pass_sleep = 75ms;
constexpr auto discovery_retry = 2s;
constexpr std::size_t datagrams_per_pass = 16;
constexpr std::string_view session_thread_name = "divadi-session";

// What one listener cycle works with; dropped whole when it ends.
struct Cycle {
  Config settings;
  std::uint64_t generation = 0;
  std::string own_id;
  std::string group;
  Listener listener;
  DialSchedule schedule;
  Clock::time_point beacon_clock;
  std::optional<DiscoverySocket> discovery;
  Clock::time_point next_discovery_attempt;
  // False after a pass that a waiting connection woke found none to take
  // (an accept that keeps failing): the next wait then leaves the listener
  // out, so that such a queue cannot make the passes spin.
  bool watch_listener = true;
  bool woken_by_listener = false;
};

class ServiceThread {
 public:
  ServiceThread(std::shared_ptr<PeerShared> shared, ServiceParts parts)
      : shared_(std::move(shared)), parts_(std::move(parts)), completed_(std::make_shared<CompletedDials>()) {}

  void run() {
    for (;;) {
      if (shared_->stop.load()) return;
      if (!listener_cycle()) return;
    }
  }

 private:
  // False when the thread must end.
  bool listener_cycle() {
    Cycle cycle;
    {
      auto band = shared_->band.lock();
      if (band.poisoned()) return false;
      cycle.settings = copy_settings(band->settings);
      cycle.generation = band->link_generation;
    }
    if (!cycle.settings.enabled || shared_->sleeping.load() || network::is_suspended()) {
      std::this_thread::sleep_for(idle_look);
      return true;
    }
    auto listener = bind_listener(shared_->listen_address);
    if (!listener) {
      auto band = shared_->band.lock();
      if (!band.poisoned()) band->error = std::string(messages::port_busy);
      std::this_thread::sleep_for(bind_retry);
      return true;
    }
    cycle.listener = std::move(*listener);
    {
      auto band = shared_->band.lock();
      if (band.poisoned()) return false;
      band->listening = cycle.listener.port;
      band->error.clear();
    }
    auto actor =
        with_live_library(*parts_.library, [&](core::view::LibraryAccess& access) -> core::Result<core::json::Value> {
          cycle.own_id = access.live().document().actor;
          return core::json::Value();
        });
    if (!actor) return false;
    cycle.group = config::discovery_id(cycle.settings).value_or("");
    const auto now = Clock::now();
    cycle.schedule.start_cycle(cycle.settings.seeds, now);
    cycle.beacon_clock = now - 10s;
    cycle.next_discovery_attempt = now;
    while (pass(cycle)) wait_for_next_pass(cycle);
    return true;
  }

  // The regular pass spacing, cut short by a raised `changed` or `stop`, by
  // a session's end and by a connection waiting; datagrams wait for the
  // regular pass.
  void wait_for_next_pass(Cycle& cycle) {
    const int listener = cycle.watch_listener ? cycle.listener.socket.get() : -1;
    const auto woken = shared_->pass_wake.wait(listener, pass_sleep);
    cycle.woken_by_listener = woken == platform::WakeDescriptor::Woken::readable;
  }

  bool band_link_holds(const Cycle& cycle) { return lock_band_state(*shared_, cycle.generation).ok(); }

  // False when the cycle ends.
  bool pass(Cycle& cycle) {
    if (!band_link_holds(cycle)) return false;
    if (auto band = lock_band_state(*shared_, cycle.generation)) (void)auto_follow_step(*shared_, **band, Clock::now());
    if (!band_link_holds(cycle)) return false;
    const auto now = Clock::now();
    take_changed(cycle, now);
    const bool accepted = accept_one(cycle);
    cycle.watch_listener = accepted || !cycle.woken_by_listener;
    take_completed(cycle);
    cycle.schedule.expire(now);
    read_beacons(cycle, now);
    send_beacon(cycle, now);
    dial_due(cycle, now);
    return true;
  }

  void take_changed(Cycle& cycle, Clock::time_point now) {
    const bool changed = shared_->changed.exchange(false);
    if (changed) {
      std::vector<Seed> known;
      if (auto band = lock_band_state(*shared_, cycle.generation))
        for (const auto& [id, entry] : (*band)->peers) known.push_back(entry.address);
      cycle.schedule.on_changed(known, now);
      cycle.beacon_clock = now - 10s;
    }
    if (shared_->discovery && !cycle.discovery && (changed || now >= cycle.next_discovery_attempt))
      open_discovery(cycle, now);
  }

  void open_discovery(Cycle& cycle, Clock::time_point now) {
    cycle.discovery = DiscoverySocket::open(shared_->discovery->bind);
    cycle.next_discovery_attempt = now + discovery_retry;
    auto band = lock_band_state(*shared_, cycle.generation);
    if (!band) return;
    std::string& error = (*band)->error;
    if (cycle.discovery && error == messages::discovery_unavailable) error.clear();
    if (!cycle.discovery && error.empty()) error = std::string(messages::discovery_unavailable);
  }

  SessionHandles handles() { return SessionHandles{shared_, parts_.library, parts_.running_sessions}; }

  // Starts a session thread of the group; a thread the system refuses
  // counts as a session that ended at once. A thread's body is copyable:
  // the task (its socket) goes in shared. The end of a session wakes the
  // next pass, so that an address waiting for a free place is dialed then
  // and not one regular pass later.
  template <class Task, class Body>
  void start_session(Task task, Body body) {
    parts_.running_sessions->fetch_add(1);
    if (!sessions_.start(session_thread_name, [body, shared = shared_, task = std::make_shared<Task>(std::move(task))] {
          body(std::move(*task));
          shared->pass_wake.wake();
        }))
      parts_.running_sessions->fetch_sub(1);
  }

  // False when no connection was waiting (or accept failed).
  bool accept_one(Cycle& cycle) {
    auto socket = accept_waiting(cycle.listener);
    if (!socket) return false;
    if (parts_.running_sessions->load() >= max_running_sessions) return true;  // closed as it goes
    start_session(AcceptTask{handles(), copy_settings(cycle.settings), cycle.generation, cycle.listener.port,
                             std::move(*socket), false},
                  accept_session);
    return true;
  }

  void take_completed(Cycle& cycle) {
    std::vector<Seed> completed;
    {
      auto held = completed_->lock();
      if (held.poisoned()) return;
      completed.swap(*held);
    }
    for (const Seed& address : completed) cycle.schedule.mark_completed(address);
  }

  void read_beacons(Cycle& cycle, Clock::time_point now) {
    if (!cycle.discovery) return;
    for (const Datagram& datagram : cycle.discovery->receive(datagrams_per_pass))
      if (auto beacon = accept_beacon(datagram.sender, datagram.bytes, cycle.own_id, cycle.group))
        cycle.schedule.on_beacon(*beacon, now);
  }

  void send_beacon(Cycle& cycle, Clock::time_point now) {
    if (now - cycle.beacon_clock <= beacon_interval) return;
    if (shared_->discovery && cycle.discovery)
      cycle.discovery->send(beacon_text(Beacon{1, cycle.own_id, cycle.group, cycle.listener.port}),
                            shared_->discovery->broadcast);
    cycle.beacon_clock = now;
  }

  void dial_due(Cycle& cycle, Clock::time_point now) {
    for (const Seed& address : cycle.schedule.take_due(now, parts_.running_sessions->load()))
      start_session(DialTask{handles(), copy_settings(cycle.settings), cycle.generation, address, cycle.listener.port,
                             completed_, shared_->listen_address.address},
                    dial_session);
  }

  std::shared_ptr<PeerShared> shared_;
  ServiceParts parts_;
  std::shared_ptr<CompletedDials> completed_;
  // Last, so that the sessions are joined (with a bounded wait) first.
  platform::ThreadGroup sessions_;
};

}  // namespace

void discovery_thread(std::shared_ptr<PeerShared> shared, ServiceParts parts) {
  ServiceThread(std::move(shared), std::move(parts)).run();
}

}  // namespace peer
