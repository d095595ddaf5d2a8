#pragma once
// `WebAssistantState`: the browser assistant's shared state, one per running
// browser bridge, shared by reference counting between the bridge's
// assistant handler, the request workers and the store's upkeep thread.
// It owns the workers and the upkeep thread; the last release joins them.
//
// One lock guards the web store together with the service-status cache and
// the admission bookkeeping; it is never held across a network request or a
// send to a browser. The paused mark lies outside it. The clock is the
// system's unless a test gives its own.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/result.hpp"
#include "mirl/web/store.hpp"
#include "platform/threads/guarded.hpp"
#include "platform/threads/owned_thread.hpp"
#include "platform/threads/stop_descriptor.hpp"
#include "platform/threads/thread_group.hpp"

namespace mirl::web {

// What one use of the assistant service needs: the service origin, the
// bearer token (a secret) and the label that names this device to browsers.
struct ServiceAccess {
  std::string base_address;
  std::string token;
  std::string via;
};

using ServiceAccessCallback = std::function<core::Result<ServiceAccess>()>;

struct WebClock {
  std::function<std::uint64_t()> unix_seconds;
  std::function<std::chrono::steady_clock::time_point()> monotonic;
};

// The system clock; before 1970 reads as 0.
[[nodiscard]] WebClock system_web_clock();

struct WebShared {
  Store store;
  // The last positive service-status check: a digest of the address and
  // token it was made with (never the token itself), and when.
  std::optional<std::string> status_key;
  std::chrono::steady_clock::time_point status_checked{};
  // Requesters with work on a route other than the read-only ones.
  std::set<std::string> running_requesters;
  // Admitted pieces of work whose slot is not yet released.
  std::uint64_t running = 0;
  // Per requester, the Unix times of its admitted messages, oldest first.
  std::map<std::string, std::deque<std::uint64_t>> history;
  // A tombstone purge pass runs (it takes one of the device's slots).
  bool purging = false;
};

struct WebAssistantState {
  WebAssistantState(std::string path, std::string service_name, Store store, ServiceAccessCallback access,
                    WebClock clock = system_web_clock())
      : path(std::move(path)),
        service_name(std::move(service_name)),
        access(std::move(access)),
        clock(std::move(clock)),
        shared(WebShared{std::move(store)}) {}
  WebAssistantState(const WebAssistantState&) = delete;
  WebAssistantState& operator=(const WebAssistantState&) = delete;
  // Ends the upkeep's rest at once; the thread is joined as it goes.
  ~WebAssistantState() { released->raise(); }

  const std::string path;
  // "setlist" on this app's bridge; anything else is the mixer app's.
  const std::string service_name;
  const ServiceAccessCallback access;
  const WebClock clock;
  platform::Guarded<WebShared> shared;
  std::atomic<bool> paused{false};
  // The store's upkeep (maintenance.hpp), which rests on `released`.
  const std::shared_ptr<platform::StopDescriptor> released = std::make_shared<platform::StopDescriptor>();
  // The turn workers (admission.hpp): any thread starts one, under the lock.
  std::mutex workers_lock;
  platform::ThreadGroup workers;
  std::optional<platform::OwnedThread> maintenance;
};

}  // namespace mirl::web
