#include "platform/http/refusal_log.hpp"

#include <numeric>

namespace platform::http {
namespace {

static_assert(static_cast<std::size_t>(Refusal::no_slot) + 1 == refusal_kinds);
constexpr std::array<const char*, refusal_kinds> kind_names = {
    "malformed", "without a valid token",          "too large",
    "too slow",  "gave way to a newer connection", "no free connection",
};

}  // namespace

std::optional<std::string> RefusalLog::note(Refusal refusal, Clock::time_point now) {
  ++counts_[static_cast<std::size_t>(refusal)];
  if (last_line_ && now < *last_line_ + interval_) return std::nullopt;
  last_line_ = now;
  return flush();
}

std::optional<RefusalLog::Clock::time_point> RefusalLog::next_deadline() const {
  const auto waiting = std::accumulate(counts_.begin(), counts_.end(), std::size_t{0});
  if (waiting == 0 || !last_line_) return std::nullopt;
  return *last_line_ + interval_;
}

std::optional<std::string> RefusalLog::tick(Clock::time_point now) {
  const auto due = next_deadline();
  if (!due || now < *due) return std::nullopt;
  last_line_ = now;
  return flush();
}

std::optional<std::string> RefusalLog::flush() {
  const auto total = std::accumulate(counts_.begin(), counts_.end(), std::size_t{0});
  if (total == 0) return std::nullopt;
  std::string line = "refused " + std::to_string(total) + (total == 1 ? " request (" : " requests (");
  const char* separator = "";
  for (std::size_t kind = 0; kind < refusal_kinds; ++kind) {
    if (counts_[kind] == 0) continue;
    line += separator + std::to_string(counts_[kind]) + " " + kind_names[kind];
    separator = ", ";
  }
  counts_ = {};
  return line + ")";
}

}  // namespace platform::http
