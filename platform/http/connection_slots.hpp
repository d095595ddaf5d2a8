#pragma once
// The fixed number of connections a server keeps open at once, and who gives
// way when they are all taken.
//
// A connection that is still waiting for a complete request (a half-sent
// request line, or an idle kept-alive connection) holds its slot only until
// a newcomer needs it: the one that has waited longest gives way. So a
// process that opens connections and sends nothing cannot lock out a caller
// that sends its request at once; only connections with a complete request
// in hand (a running command, an answer being written) are never displaced.
//
// Threads: any. `admit` calls the displaced connection's `give_way` on the
// calling thread, after its slot went to the newcomer and without a lock
// held; `give_way` must end that connection (close its socket), and may be
// called after the connection ended of itself. The table must outlive its
// slots.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::http {

class ConnectionSlots {
 public:
  using Clock = std::chrono::steady_clock;

  // One connection's place; given back when it is destroyed. A slot whose
  // connection gave way is empty: its calls do nothing.
  class Slot {
   public:
    Slot() = default;
    Slot(Slot&& other) noexcept;
    Slot& operator=(Slot&& other) noexcept;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot();

    // The connection waits for (the rest of) a request since `since`.
    void waiting(Clock::time_point since);
    // The connection has a complete request and may not be displaced.
    void busy();

   private:
    friend class ConnectionSlots;
    Slot(ConnectionSlots* table, std::uint64_t id) : table_(table), id_(id) {}
    void release();

    ConnectionSlots* table_ = nullptr;
    std::uint64_t id_ = 0;
  };

  explicit ConnectionSlots(std::size_t capacity) : capacity_(capacity) {}
  ConnectionSlots(const ConnectionSlots&) = delete;
  ConnectionSlots& operator=(const ConnectionSlots&) = delete;

  // A slot for a new connection, waiting since `now`; when every slot is
  // taken, the longest waiting connection gives way. Empty when every
  // connection is busy: the newcomer must be closed.
  [[nodiscard]] std::optional<Slot> admit(Clock::time_point now, std::function<void()> give_way);

  [[nodiscard]] std::size_t taken() const;

 private:
  struct Entry {
    std::uint64_t id;
    std::optional<Clock::time_point> waiting_since;  // empty while busy
    std::function<void()> give_way;
  };

  // Takes the longest waiting entry out of the table; empty when all are busy.
  std::optional<Entry> displace();
  std::vector<Entry>::iterator find(std::uint64_t id);
  void set_waiting(std::uint64_t id, std::optional<Clock::time_point> since);
  void release(std::uint64_t id);

  const std::size_t capacity_;
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::uint64_t next_id_ = 1;
};

}  // namespace platform::http
