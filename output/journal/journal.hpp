#pragma once
// The send journal: every cue that output prepared or sent, with its phase
// and progress, so that a cue goes out at most once and a handled song
// choice is never handled again, also across a restart.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/journal/kept_texts.hpp"
#include "output/journal/packet_list.hpp"

namespace output::journal {

// Job phases. The first three are open (the job may still send); the other
// four are closed for good.
namespace phase {
inline constexpr std::string_view prepared = "prepared";
inline constexpr std::string_view queued = "queued";
inline constexpr std::string_view running = "running";
inline constexpr std::string_view sent = "sent";
inline constexpr std::string_view failed = "failed";
inline constexpr std::string_view cancelled = "cancelled";
inline constexpr std::string_view uncertain = "uncertain";
}  // namespace phase

[[nodiscard]] bool is_phase_name(std::string_view text);
[[nodiscard]] bool is_open_phase(std::string_view phase);

// One cue.
struct Job {
  std::string id;  // a UUID text, unique in the journal
  std::string song_id;
  std::string title;
  std::string digest;
  std::uint64_t generation = 0;
  std::optional<std::string> automatic_event;  // the song choice that made it
  std::string phase;
  std::uint64_t attempted = 0;  // packets whose sending began; saved before each hand-over
  std::uint64_t sent = 0;       // packets whose sending reported success
  std::string error;
  PacketList packets;  // ascending `at_ms`, ties in build order

  bool operator==(const Job&) const = default;
};

struct Journal {
  std::vector<Job> jobs;  // oldest first
  std::optional<std::string> last_selection_event;
  KeptJobTexts kept;  // what `save` last wrote of each job; shared by copies

  bool operator==(const Journal&) const = default;
};

}  // namespace output::journal
