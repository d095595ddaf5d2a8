/*
 * Decides whether a browser request may start and runs the admitted one on a worker thread.
 * Admission checks and counts under the lock of the shared state and hands out a slot; the slot
 * moves into the worker's data, and its release takes back what was counted. The list of workers
 * has its own lock, used for starting and joining threads.
 */
#include "mirl/web/admission.hpp"

#include <algorithm>

#include "core/crypto/sha256.hpp"
#include "mirl/web/messages.hpp"
#include "mirl/web/web_errors.hpp"

namespace mirl::web {
namespace {

constexpr std::uint64_t device_limit = 3;
constexpr std::size_t hourly_limit = 30;
constexpr std::size_t daily_limit = 150;
constexpr std::uint64_t hour = 3'600;
constexpr std::uint64_t day = 86'400;
// A cancelled request, the worker's last events and its slot's release.
constexpr std::chrono::milliseconds turn_worker_join_wait{900};

// A time after `now`, possible when the clock was set back, counts as age 0; plain unsigned
// subtraction would wrap to a huge age and drop the entry.
std::uint64_t age(std::uint64_t time, std::uint64_t now) { return time > now ? 0 : now - time; }

bool is_read_only(std::string_view route) { return route == "mirl/status" || route == "mirl/view"; }

// Takes the message's time into the requester's history, or refuses.
core::Result<void> count_message(std::deque<std::uint64_t>& times, std::uint64_t now) {
  while (!times.empty() && age(times.front(), now) >= day) times.pop_front();
  // Times of a day or older are gone by now, so the size is the daily count: the 151st message
  // within a day is refused, as is the 31st within an hour. A refused message is not added and
  // does not prolong the wait.
  if (times.size() >= daily_limit || count_last_hour(times, now) >= hourly_limit)
    return core::fail(messages::asked_a_lot);
  times.push_back(now);
  return core::ok();
}

}  // namespace

void TurnSlot::release() {
  if (!state_) return;
  {
    // The inner block lets go of the lock before state_.reset(), which may destroy the state and
    // the lock with it.
    auto shared = state_->shared.lock();
    if (!shared.poisoned()) {
      if (shared->running > 0) --shared->running;
      // A read-only request made no entry; erasing here would remove the one held by other work of
      // the same requester.
      if (holds_entry_) shared->running_requesters.erase(key_);
    }
  }
  state_.reset();
  key_.clear();
}

std::size_t count_last_hour(const std::deque<std::uint64_t>& times, std::uint64_t now) {
  return static_cast<std::size_t>(
      std::count_if(times.begin(), times.end(), [&](std::uint64_t time) { return age(time, now) < hour; }));
}

core::Result<TurnSlot> admit_web_request(const std::shared_ptr<WebAssistantState>& state,
                                         const std::string& requester_key, std::string_view route,
                                         const core::json::Value& body) {
  const bool read_only = is_read_only(route);
  auto shared = state->shared.lock();
  if (shared.poisoned()) return core::fail(messages::busy);
  if (!read_only && shared->running_requesters.contains(requester_key)) return core::fail(messages::still_busy);
  if (shared->running + (shared->purging ? 1 : 0) >= device_limit) return core::fail(messages::device_busy);
  // Last of the checks because it records the message: a request refused above must not use up the
  // requester's allowance.
  if (body.is_object() && body.contains("message"))
    CORE_CHECK(count_message(shared->history[requester_key], state->clock.unix_seconds()));
  ++shared->running;
  if (!read_only) shared->running_requesters.insert(requester_key);
  // Moving the slot into the result leaves a source without a state, whose destructor returns
  // early and so does not take the lock still held here.
  return TurnSlot(state, requester_key, !read_only);
}

void turn_worker(TurnWorkerData data) {
  if (data.stream->closed()) return;  // the slot goes with the data
  const auto outcome = run_web_turn(*data.state, data.requester_key, data.access, data.request, *data.stream);
  data.slot.release();
  if (!outcome) data.stream->send_event("error", error_event_data(outcome.error()));
  data.stream->send_event("end", core::json::Value::object());
}

core::Result<void> spawn_turn_worker(TurnWorkerData data) {
  const auto state = data.state;
  // The data cannot be copied because its slot cannot; the shared pointer gives the lambda
  // something copyable. If the start fails, `owned` is destroyed after the lock below is let go,
  // and the slot is freed then.
  auto owned = std::make_shared<TurnWorkerData>(std::move(data));
  const std::lock_guard lock(state->workers_lock);
  if (!state->workers.start("mirl-web", [owned] { turn_worker(std::move(*owned)); }))
    return core::fail(messages::task_start_failed);
  return core::ok();
}

void join_turn_workers(WebAssistantState& state) {
  // Held during the whole wait, so a worker start meanwhile blocks for up to 900 ms.
  const std::lock_guard lock(state.workers_lock);
  state.workers.join_for(turn_worker_join_wait);
}

std::optional<std::string> next_issuer_record(const std::map<std::string, Record>& records, std::string_view issuer,
                                              const std::set<std::string>& skip) {
  const auto hash = core::crypto::sha256_hex(issuer);
  // The same key comes back until the caller adds it to `skip` or removes the record, so a loop
  // must do one of these to advance.
  for (const auto& [key, record] : records)
    if (record.issuer_hash == hash && !skip.contains(key)) return key;
  return std::nullopt;
}

}  // namespace mirl::web
