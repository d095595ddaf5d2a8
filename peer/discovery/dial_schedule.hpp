#pragma once
// Who the service thread dials and when, without I/O: the dial schedule
// (peer address → last attempt) and the beacon table (device id → the
// address it last announced) of one listener cycle.
//
// Addresses come from the settings' seeds (all of them, at the cycle's
// start), from accepted beacons and, when `changed` is raised, from the peer
// table; beacons and the peer table add only while fewer than 16 entries are
// held. A due address is dialed again at most every 1.5 s.
//
// An address that only a beacon named, that was not announced again for
// `beacon_stale_after` and never completed a session leaves the schedule and
// frees its id's place in the beacon table, so that forged beacons cannot
// keep real devices out for the rest of the cycle. Seeds and devices that
// completed a session keep their place until the cycle ends.
//
// Thread rule: owned by the service thread.

#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "peer/config/seed.hpp"
#include "peer/discovery/beacon.hpp"

namespace peer {

using DialClock = std::chrono::steady_clock;

inline constexpr std::size_t max_dial_entries = 16;
inline constexpr std::size_t max_beacon_ids = 16;
inline constexpr std::size_t max_running_sessions = 4;
inline constexpr std::chrono::milliseconds redial_interval{1'500};
// Four beacon intervals: a device that is there announces itself again
// well within it, even when a datagram or two is lost.
inline constexpr std::chrono::seconds beacon_stale_after{6};

// Ordered by the four octets, then the port.
struct SeedOrder {
  bool operator()(const Seed& a, const Seed& b) const {
    return a.address != b.address ? a.address < b.address : a.port < b.port;
  }
};

class DialSchedule {
 public:
  using Time = DialClock::time_point;

  // The start of a listener cycle: every seed due at once, nothing else.
  void start_cycle(const std::vector<Seed>& seeds, Time now);

  // An accepted beacon (see `accept_beacon`).
  void on_beacon(const Announcement& beacon, Time now);

  // `changed` was raised: the peer table's addresses join (while there is
  // room) or become due, then every entry is due at once.
  void on_changed(const std::vector<Seed>& known_devices, Time now);

  // A session with the device at `address` completed: it keeps its place.
  void mark_completed(const Seed& address);

  // Drops the stale beacon-only entries and their ids.
  void expire(Time now);

  // The entries to dial now, in schedule order: more than 1.5 s since their
  // last attempt, while fewer than four sessions run (`running` counts them
  // and is raised for each). Their last attempt becomes `now`.
  [[nodiscard]] std::vector<Seed> take_due(Time now, std::size_t running);

  [[nodiscard]] bool contains(const Seed& address) const { return entries_.count(address) != 0; }
  [[nodiscard]] std::size_t size() const { return entries_.size(); }
  [[nodiscard]] std::size_t beacon_ids() const { return beacons_.size(); }

 private:
  struct Entry {
    Time last_attempt;
    bool kept = false;  // a seed, or a device that completed a session
  };
  struct Announced {
    Seed address;
    Time at;
  };

  void add_due(const Seed& address, Time now, bool kept);
  [[nodiscard]] bool is_kept(const Seed& address) const;

  std::map<Seed, Entry, SeedOrder> entries_;
  std::map<std::string, Announced, std::less<>> beacons_;
};

}  // namespace peer
