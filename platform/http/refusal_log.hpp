#pragma once
// The log of refused requests, at most one line an interval: any local
// process can send malformed requests as fast as it likes, and a line for
// each would flood the error output. The first refusal after a quiet
// interval is written at once; the ones after it are counted, by kind, and
// written as one line when the interval is over.
//
// No clock and no output of its own: the owner passes the time, writes the
// lines it gets back, and calls `tick` at `next_deadline()`. One thread at a
// time.

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace platform::http {

enum class Refusal {
  malformed,     // not HTTP, or past the size of a request line and headers
  unauthorised,  // no valid token
  too_large,     // a body past the limit
  too_slow,      // a request begun but not complete within its deadline
  gave_way,      // waited for a request until a newer connection needed the slot
  no_slot,       // every connection was busy with a request
};
inline constexpr std::size_t refusal_kinds = 6;

class RefusalLog {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RefusalLog(Clock::duration interval) : interval_(interval) {}

  // Counts one refusal; the line to write now, when no line was written in
  // the last interval.
  [[nodiscard]] std::optional<std::string> note(Refusal refusal, Clock::time_point now);

  // When the counted refusals are due; empty while none wait.
  [[nodiscard]] std::optional<Clock::time_point> next_deadline() const;

  // The line for the counted refusals once they are due.
  [[nodiscard]] std::optional<std::string> tick(Clock::time_point now);

  // The line for whatever is counted, due or not (when the server stops).
  [[nodiscard]] std::optional<std::string> flush();

 private:
  const Clock::duration interval_;
  std::optional<Clock::time_point> last_line_;
  std::array<std::size_t, refusal_kinds> counts_{};
};

}  // namespace platform::http
