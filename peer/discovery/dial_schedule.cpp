/*
 * Keeps two linked tables: addresses with their last dial attempt, and device ids with the address
 * they last announced. Seeds, beacons and known devices fill the first, and take_due draws from
 * it, stamping each address it hands out. The `kept` flag decides whether a silent device's
 * address and id may expire.
 */
#include "peer/discovery/dial_schedule.hpp"

namespace peer {
namespace {

// A last attempt this long ago makes an entry due in the very next pass.
constexpr std::chrono::seconds due_at_once{10};

}  // namespace

void DialSchedule::start_cycle(const std::vector<Seed>& seeds, Time now) {
  entries_.clear();
  beacons_.clear();
  for (const Seed& seed : seeds) add_due(seed, now, true);
}

void DialSchedule::add_due(const Seed& address, Time now, bool kept) {
  Entry& entry = entries_[address];
  entry.last_attempt = now - due_at_once;
  // The flag is only ever raised here, so adding an address again cannot make a seed expire.
  entry.kept = entry.kept || kept;
}

bool DialSchedule::is_kept(const Seed& address) const {
  const auto found = entries_.find(address);
  return found != entries_.end() && found->second.kept;
}

void DialSchedule::on_beacon(const Announcement& beacon, Time now) {
  auto known = beacons_.find(beacon.id);
  if (known != beacons_.end()) {
    if (!(known->second.address == beacon.address)) entries_.erase(known->second.address);
    known->second = {beacon.address, now};
  } else {
    // A full table drops a new id along with its address, while ids already known are still
    // updated above.
    if (beacons_.size() >= max_beacon_ids) return;
    beacons_.emplace(beacon.id, Announced{beacon.address, now});
  }
  // An address already held keeps its last attempt, so repeated beacons do not shorten the redial
  // interval.
  if (entries_.size() < max_dial_entries && !contains(beacon.address)) add_due(beacon.address, now, false);
}

void DialSchedule::on_changed(const std::vector<Seed>& known_devices, Time now) {
  for (const Seed& address : known_devices)
    if (contains(address) || entries_.size() < max_dial_entries) add_due(address, now, true);
  for (auto& [address, entry] : entries_) entry.last_attempt = now - due_at_once;
}

void DialSchedule::mark_completed(const Seed& address) {
  const auto found = entries_.find(address);
  if (found != entries_.end()) found->second.kept = true;
}

void DialSchedule::expire(Time now) {
  for (auto it = beacons_.begin(); it != beacons_.end();) {
    const Announced& announced = it->second;
    // A kept address also holds its id's place, however old the announcement is.
    if (now - announced.at < beacon_stale_after || is_kept(announced.address)) {
      ++it;
      continue;
    }
    entries_.erase(announced.address);
    it = beacons_.erase(it);
  }
}

std::vector<Seed> DialSchedule::take_due(Time now, std::size_t running) {
  std::vector<Seed> due;
  for (auto& [address, entry] : entries_) {
    // With `running` at 3, only the first due address is taken; the others keep their old attempt
    // time and stay due for a later call.
    if (running >= max_running_sessions) break;
    if (now - entry.last_attempt <= redial_interval) continue;
    entry.last_attempt = now;
    ++running;
    due.push_back(address);
  }
  return due;
}

}  // namespace peer
