/*
 * Keeps a table of open connections, limited to a fixed capacity, and hands out `Slot` handles
 * that refer to their entry by id. A handle marks its entry waiting or busy and removes it when
 * destroyed. When the table is full, `admit` drops the longest waiting entry first and then adds
 * the newcomer, all under one lock. Callbacks run or are destroyed only after that lock is
 * released, since they may come back into the table.
 */
#include "platform/http/connection_slots.hpp"

#include <algorithm>
#include <utility>

namespace platform::http {

ConnectionSlots::Slot::Slot(Slot&& other) noexcept
    : table_(std::exchange(other.table_, nullptr)), id_(std::exchange(other.id_, 0)) {}

ConnectionSlots::Slot& ConnectionSlots::Slot::operator=(Slot&& other) noexcept {
  if (this == &other) return *this;
  // Gives back the place held so far; without this its entry would stay in the table for good.
  release();
  table_ = std::exchange(other.table_, nullptr);
  id_ = std::exchange(other.id_, 0);
  return *this;
}

ConnectionSlots::Slot::~Slot() { release(); }

void ConnectionSlots::Slot::waiting(Clock::time_point since) {
  if (table_ != nullptr) table_->set_waiting(id_, since);
}

void ConnectionSlots::Slot::busy() {
  if (table_ != nullptr) table_->set_waiting(id_, std::nullopt);
}

void ConnectionSlots::Slot::release() {
  // The pointer is cleared first, so a second release does nothing.
  if (table_ != nullptr) std::exchange(table_, nullptr)->release(id_);
}

std::optional<ConnectionSlots::Slot> ConnectionSlots::admit(Clock::time_point now, std::function<void()> give_way) {
  std::optional<Entry> displaced;
  std::optional<Slot> slot;
  {
    std::lock_guard lock(mutex_);
    if (entries_.size() >= capacity_) {
      displaced = displace();
      if (!displaced) return std::nullopt;
    }
    const auto id = next_id_++;
    entries_.push_back({id, now, std::move(give_way)});
    slot = Slot(this, id);
  }
  if (displaced && displaced->give_way) displaced->give_way();
  return slot;
}

std::size_t ConnectionSlots::taken() const {
  std::lock_guard lock(mutex_);
  return entries_.size();
}

// The caller holds `mutex_`. With entries waiting since 10 s, busy, and waiting since 4 s, the
// third is taken out.
std::optional<ConnectionSlots::Entry> ConnectionSlots::displace() {
  const auto longest = std::min_element(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    // Busy entries sort last.
    if (!a.waiting_since || !b.waiting_since) return a.waiting_since.has_value() && !b.waiting_since;
    return *a.waiting_since < *b.waiting_since;
  });
  // A busy entry comes out as the minimum only if no entry waits.
  if (longest == entries_.end() || !longest->waiting_since) return std::nullopt;
  Entry entry = std::move(*longest);
  entries_.erase(longest);
  return entry;
}

std::vector<ConnectionSlots::Entry>::iterator ConnectionSlots::find(std::uint64_t id) {
  return std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) { return e.id == id; });
}

// An id that is no longer found belongs to a displaced connection. Ids count up and are not handed
// out again, so a stale handle cannot reach a newcomer's entry.
void ConnectionSlots::set_waiting(std::uint64_t id, std::optional<Clock::time_point> since) {
  std::lock_guard lock(mutex_);
  if (const auto entry = find(id); entry != entries_.end()) entry->waiting_since = since;
}

void ConnectionSlots::release(std::uint64_t id) {
  std::function<void()> gone;  // destroyed after the lock: it may hold the connection
  {
    std::lock_guard lock(mutex_);
    const auto it = find(id);
    if (it == entries_.end()) return;
    gone = std::move(it->give_way);
    entries_.erase(it);
  }
}

}  // namespace platform::http
