#pragma once
// The history check of one item: change clocks read from actors, the latest
// change behind every revision, and the rules of the automatic merge
// revisions. Commits take the newest clock of the library from it, merges the
// latest change of every head, and the store check runs it on every item.

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.hpp"
#include "core/sync/revision.hpp"

namespace core::sync {

// Milliseconds since 1970 UTC and a counter, ordered in that order.
struct ChangeClock {
  std::uint64_t milliseconds = 0;
  std::uint64_t counter = 0;

  auto operator<=>(const ChangeClock&) const = default;
};

// The latest clock that a stored actor may carry: the last millisecond of the
// year 9999, and the greatest counter that a JavaScript number holds exactly.
// A store whose actors carry more is refused when it is checked; otherwise one
// received clock near 2^64 would leave every later commit with a full clock.
inline constexpr ChangeClock latest_clock{253'402'300'799'999, 9'007'199'254'740'991};

[[nodiscard]] constexpr bool within_clock_range(ChangeClock c) {
  return c.milliseconds <= latest_clock.milliseconds && c.counter <= latest_clock.counter;
}

// The latest ordinary change in a revision's history: ordered by clock, then
// by the revision id of that change.
struct LatestChange {
  std::uint64_t milliseconds = 0;
  std::uint64_t counter = 0;
  std::string revision;

  [[nodiscard]] ChangeClock clock() const { return {milliseconds, counter}; }
  bool operator==(const LatestChange&) const = default;
  // Written out: the browser build's C++ library has no <=> for strings.
  friend bool operator<(const LatestChange& a, const LatestChange& b) {
    if (a.clock() != b.clock()) return a.clock() < b.clock();
    return a.revision < b.revision;
  }
  friend bool operator>(const LatestChange& a, const LatestChange& b) { return b < a; }
  friend bool operator>=(const LatestChange& a, const LatestChange& b) { return !(a < b); }
};

// Revision id → its latest change, for every revision of one item.
using HistoryRecords = std::map<std::string, LatestChange, std::less<>>;

inline constexpr std::string_view latest_merge_prefix = "divadi-latest-merge-1:h";
inline constexpr std::string_view identical_merge_actor = "divadi-identical-merge-1";

enum class ActorKind { ordinary, latest_merge, identical_merge };

[[nodiscard]] ActorKind actor_kind(std::string_view actor);

// The clock that an ordinary actor carries after its last ":w", as
// "<milliseconds>-<counter>"; none when the actor has no such clock.
[[nodiscard]] std::optional<ChangeClock> read_actor_clock(std::string_view actor);

// The same, (0, 0) when the actor has no clock.
[[nodiscard]] ChangeClock actor_clock(std::string_view actor);

// The device part of an actor: the text before its last ":w" when it
// carries a clock, else the whole actor.
[[nodiscard]] std::string_view actor_device(std::string_view actor);

// The latest change behind every revision of `revisions`, or the first fault
// of the history in processing order. Changes nothing.
[[nodiscard]] Result<HistoryRecords> check_history(const ItemRevisions& revisions);

}  // namespace core::sync
