/*
 * Plans how many packets one save marks: the last eight save durations sit in a ring, twice their
 * longest is the lead, and the marked range grows by it.
 */
#include "output/sending/mark_ahead.hpp"

#include <algorithm>

namespace output {

void SaveTimes::record(Duration took) {
  recent_[next_] = took;
  next_ = (next_ + 1) % recent_.size();
}

SaveTimes::Duration SaveTimes::lead() const { return 2 * *std::max_element(recent_.begin(), recent_.end()); }

std::size_t mark_end(const std::vector<journal::Packet>& packets, std::size_t first, SaveTimes::Duration elapsed,
                     SaveTimes::Duration lead) {
  using std::chrono::milliseconds;
  std::size_t end = first + 1;
  for (; end < packets.size(); ++end) {
    const auto at = milliseconds(packets[end].at_ms);
    // With a lead of 10 ms, nothing elapsed and packets at 0, 8, 16 and 40 ms, the end is 3: 40
    // lies 24 behind 16.
    if (at > elapsed + lead && at - milliseconds(packets[end - 1].at_ms) > lead) break;
  }
  return end;
}

std::size_t step_end(const std::vector<journal::Packet>& packets, std::size_t i) {
  std::size_t end = i + 1;
  while (end < packets.size() && packets[end].at_ms == packets[i].at_ms) ++end;
  return end;
}

}  // namespace output
