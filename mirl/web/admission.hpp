#pragma once
// The admission of a checked browser request and its worker.
//
// `admit_web_request` applies, under one hold of the lock: one piece of
// work at a time per requester (except the read-only "mirl/status" and
// "mirl/view"), three on the device (a purge pass counts as one), and for
// bodies with a `message` at most 30 per hour and 150 per day per
// requester. A refusal records nothing; an admitted request holds a
// `TurnSlot` until its release, which happens exactly once: by `release`
// or, at the latest, when the slot is destroyed.
//
// `spawn_turn_worker` starts the thread "mirl-web" among the state's
// workers; when no thread can be made the worker's data is released at once
// (slot freed, browser stream closed without an event) and the answer is
// "Mirl-taak kon niet starten". The worker releases its slot before its
// final events, so the requester may go on as soon as the browser learns the
// work ended: an error outcome goes out as "error", then always "end".
// `join_turn_workers` waits for the running workers at the assistant's stop;
// a worker ends once its service request does, which the program's stop of
// its HTTPS transfers ends at once.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "mirl/web/browser_stream.hpp"
#include "mirl/web/state.hpp"
#include "mirl/web/web_turn.hpp"

namespace mirl::web {

class TurnSlot {
 public:
  TurnSlot(std::shared_ptr<WebAssistantState> state, std::string key, bool holds_entry)
      : state_(std::move(state)), key_(std::move(key)), holds_entry_(holds_entry) {}
  TurnSlot(TurnSlot&& other) noexcept = default;
  TurnSlot& operator=(TurnSlot&&) = delete;
  TurnSlot(const TurnSlot&) = delete;
  ~TurnSlot() { release(); }

  void release();

 private:
  std::shared_ptr<WebAssistantState> state_;
  std::string key_;
  bool holds_entry_;
};

// The number of times younger than an hour (a time after `now` is 0 s old).
[[nodiscard]] std::size_t count_last_hour(const std::deque<std::uint64_t>& times, std::uint64_t now);

[[nodiscard]] core::Result<TurnSlot> admit_web_request(const std::shared_ptr<WebAssistantState>& state,
                                                       const std::string& requester_key, std::string_view route,
                                                       const core::json::Value& body);

struct TurnWorkerData {
  TurnSlot slot;
  std::shared_ptr<BrowserStream> stream;
  std::string requester_key;
  ServiceAccess access;
  WebRequest request;
  std::shared_ptr<WebAssistantState> state;
};

void turn_worker(TurnWorkerData data);
[[nodiscard]] core::Result<void> spawn_turn_worker(TurnWorkerData data);
void join_turn_workers(WebAssistantState& state);

// The next record key, in key order, whose issuer hash is the hash of
// `issuer` and which `skip` does not hold.
[[nodiscard]] std::optional<std::string> next_issuer_record(const std::map<std::string, Record>& records,
                                                            std::string_view issuer, const std::set<std::string>& skip);

}  // namespace mirl::web
