#pragma once
// How far ahead of its packets the sender saves them as attempted. A save
// is durable and takes milliseconds: made between two packets due close
// behind each other, it would make the second one late. So the packets due
// close behind each other are marked together in one save, made in the wait
// before the first of them; each is still in a saved journal before it goes
// out.

#include <array>
#include <chrono>
#include <cstddef>
#include <vector>

#include "output/journal/packet_list.hpp"

namespace output {

// The durations of the sender's recent saves, which plan the next ones.
class SaveTimes {
 public:
  using Duration = std::chrono::steady_clock::duration;

  void record(Duration took);
  // What to plan for one save: twice the longest of the recent ones, so
  // that a save a little slower than those before it still ends in time.
  // Zero before the first.
  [[nodiscard]] Duration lead() const;

 private:
  std::array<Duration, 8> recent_{};
  std::size_t next_ = 0;
};

// The end of the packets that one save, begun `elapsed` after the job's
// start, marks from `first` on: `first`, each next packet due within `lead`
// of the one before it (no save fits between them), and every packet due
// before the save is planned to end.
[[nodiscard]] std::size_t mark_end(const std::vector<journal::Packet>& packets, std::size_t first,
                                   SaveTimes::Duration elapsed, SaveTimes::Duration lead);

// The end of packet `i`'s step: the packets due at its time, which go out
// back to back.
[[nodiscard]] std::size_t step_end(const std::vector<journal::Packet>& packets, std::size_t i);

}  // namespace output
