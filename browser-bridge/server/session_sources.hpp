#pragma once
// How a serving session's loop picks what it handles next: its ticker, and
// the fair choice among the sources that are ready at once.
//
// `SessionTicker`: the first tick is due at once; each later one is due a
// period after the one before, however late that one was handled, so ticks
// missed while the session was busy come in a burst instead of being
// skipped.
//
// `first_ready`: the first ready source, looking from `start` on and around.
// The loop draws `start` at random on every pass, so a source that is always
// ready cannot starve the others.
//
// Pure; the session's one thread.

#include <chrono>
#include <cstddef>
#include <optional>
#include <span>

namespace browser_bridge::server {

class SessionTicker {
 public:
  using Clock = std::chrono::steady_clock;

  explicit SessionTicker(Clock::duration period) : period_(period) {}

  // From the first call on, ticks are due; later calls change nothing.
  void start(Clock::time_point now) {
    if (started_) return;
    started_ = true;
    next_ = now;
  }
  [[nodiscard]] bool due(Clock::time_point now) const { return started_ && now >= next_; }
  [[nodiscard]] Clock::time_point next() const { return next_; }
  // A tick was handled.
  void advance() { next_ += period_; }

 private:
  Clock::duration period_;
  bool started_ = false;
  Clock::time_point next_{};
};

[[nodiscard]] inline std::optional<std::size_t> first_ready(std::span<const bool> ready, std::size_t start) {
  for (std::size_t step = 0; step < ready.size(); ++step) {
    const auto source = (start + step) % ready.size();
    if (ready[source]) return source;
  }
  return std::nullopt;
}

}  // namespace browser_bridge::server
