#pragma once
// The relay of one streamed turn to a LAN browser: which of the service's
// events the browser sees, and the two rules the answer must keep.
//
// - A closed browser stream stops the reading; nothing is sent.
// - "start" and "done" must run in the role "member" and call none of the
//   refused tools ("read_log", ..., and "reconnect" aimed at the mixer);
//   otherwise the relay refuses (the `refused` flag) and stops.
// - "text" deltas are held back while less than 4,096 bytes wait and less
//   than 150 ms passed since the last flush; every other event first sends
//   what waits as one "text", and so does `flush_held_text` once the 150 ms
//   are up while the answer is silent (`flush_wait` tells how long it may
//   still wait), so at most one "text" goes out per 150 ms.
// - "done", "result" and "error" finish the turn ("error" goes out as its
//   error payload and marks a gone conversation); "start", "status" and
//   "notice" pass unchanged; a comment ("ping") becomes "wait"; every other
//   name is dropped.
// The answer is whether reading goes on.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "mirl/web/browser_stream.hpp"

namespace mirl::web {

struct TurnRelay {
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  TurnRelay(BrowserStream& stream, Clock now) : stream(stream), now(std::move(now)), last_flush(this->now()) {}

  BrowserStream& stream;
  Clock now;
  bool refused = false;
  std::string pending;
  std::chrono::steady_clock::time_point last_flush;
  bool finished = false;
  bool error_kind = false;
};

[[nodiscard]] bool relay_turn_event(TurnRelay& relay, std::string_view name, core::json::Value data);

// How long held-back text may still wait; none when no text waits.
[[nodiscard]] std::optional<std::chrono::milliseconds> flush_wait(const TurnRelay& relay);
// Sends held-back text whose time is up; whether reading goes on.
[[nodiscard]] bool flush_held_text(TurnRelay& relay);

}  // namespace mirl::web
