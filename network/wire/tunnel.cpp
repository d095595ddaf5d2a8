/*
 * Carries raw bytes both ways between a plain socket and an encrypted channel until one direction
 * ends or time runs out. The calling thread pumps down, a second thread pumps up, and a watchdog
 * shuts both connections when the shared signal is set, the tunnel falls idle or its end comes.
 * That shutdown wakes a pump still blocked on a socket, so the end of one direction ends the
 * other. The transport is shared under a lock, and the threads borrow local state, so they are
 * joined before the function returns.
 */
#include "network/wire/tunnel.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/socket.h>

#include "network/wire/limits.hpp"
#include "network/wire/messages.hpp"
#include "platform/threads/guarded.hpp"
#include "platform/threads/thread_name.hpp"

namespace network::wire {
namespace {

// A one-way flag that threads can wait on; once set it stays set, so a waiter that comes late
// returns at once.
class DoneSignal {
 public:
  void set() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
  }
  // True once the signal is set.
  bool wait_until(Clock::time_point end) {
    std::unique_lock lock(mutex_);
    // The predicate handles spurious wake-ups and a signal set before the wait began.
    return wake_.wait_until(lock, end, [&] { return done_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
};

// Borrowed by all three threads. `end` and `idle` stay fixed once the threads run; the other
// members are locked or atomic.
struct Shared {
  platform::Guarded<Transport> transport;
  DoneSignal done;
  Clock::time_point end;
  Clock::duration idle;
  // When a byte last moved either way: the tunnel is idle only when both
  // directions are.
  std::atomic<Clock::rep> last_activity{Clock::now().time_since_epoch().count()};

  void moved() { last_activity = Clock::now().time_since_epoch().count(); }
  [[nodiscard]] Clock::time_point idle_end() const { return Clock::time_point(Clock::duration(last_activity)) + idle; }
};

// Waits until the tunnel is done, silent for its idle limit, or at its end.
void watch(Shared& shared) {
  // The idle end can move during the wait, hence the second look at the clock. With an idle limit
  // of 10 s and a byte moved at second 7, the wake-up at 10 leads to another wait until 17.
  while (!shared.done.wait_until(std::min(shared.end, shared.idle_end()))) {
    const auto now = Clock::now();
    if (now >= shared.end || now >= shared.idle_end()) return;
  }
}

// Plain socket to channel, until either fails.
std::uint64_t pump_up(Shared& shared, int channel, int plain) {
  std::uint64_t carried = 0;
  // Tunnel frames carry no flag byte: up to 60,000 raw bytes are sealed as they are, so the body
  // needs just the tag on top.
  Bytes buffer(piece_data);
  Bytes body;
  body.reserve(piece_data + tag_bytes);
  for (;;) {
    const auto n = read_some(plain, buffer, shared.end);
    if (!n || *n == 0) return carried;
    {
      // Locked for the sealing alone; holding the lock through the write would let a slow channel
      // stall the other direction.
      auto transport = shared.transport.lock();
      if (transport.poisoned() || !transport->seal({ByteView(buffer).first(*n)}, body)) return carried;
    }
    if (!write_frame(channel, body, shared.end)) return carried;
    shared.moved();
    carried += *n;
  }
}

// Channel to plain socket, until either fails or a frame carries nothing.
std::uint64_t pump_down(Shared& shared, FrameReader& reader, int channel, int plain) {
  std::uint64_t carried = 0;
  Bytes body, plaintext;
  for (;;) {
    if (!reader.read_frame_into(channel, shared.end, max_frame_body, messages::not_authentic, body)) return carried;
    {
      auto transport = shared.transport.lock();
      if (transport.poisoned() || !transport->open(body, plaintext)) return carried;
    }
    // A body of 16 bytes is a tag without data and ends this direction. Bytes are counted once
    // they are written in full.
    if (plaintext.empty() || !write_all(plain, {plaintext}, shared.end)) return carried;
    shared.moved();
    carried += plaintext.size();
  }
}

// Shutdown acts on the connection itself and so reaches the duplicates the pumps use; close gives
// up just the watchdog's own descriptors.
void take_down(Socket& channel, Socket& plain) {
  ::shutdown(channel.get(), SHUT_RDWR);
  ::shutdown(plain.get(), SHUT_RDWR);
  channel.close();
  plain.close();
}

core::Unexpected<core::Failure> unavailable() { return core::fail(std::string(messages::tunnel_unavailable)); }

}  // namespace

std::uint64_t tunnel_timeout_ms(std::chrono::nanoseconds limit) {
  constexpr std::uint64_t most = 4'294'967'295;
  if (limit.count() <= 0) return 0;
  const auto ns = static_cast<std::uint64_t>(limit.count());
  // Rounds up, so that a positive limit never becomes 0, which `pump_tunnel` refuses: 1 ns gives 1
  // ms and 1,500,000 ns give 2 ms.
  const std::uint64_t ms = ns / 1'000'000 + (ns % 1'000'000 != 0 ? 1 : 0);
  return ms > most ? most : ms;
}

core::Result<Socket> tunnel_unavailable(int socket) {
  // The copy is a new descriptor for the same connection, closed on exec. With its own copy, a
  // thread can close it without freeing a number that another thread still uses.
  const int copy = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return unavailable();
  return Socket(copy);
}

core::Result<TunnelCounts> pump_tunnel(WireSession session, Socket plain, std::chrono::nanoseconds limit) {
  return pump_tunnel(std::move(session), std::move(plain), limit, limit);
}

core::Result<TunnelCounts> pump_tunnel(WireSession session, Socket plain, std::chrono::nanoseconds idle,
                                       std::chrono::nanoseconds cap) {
  Socket channel = session.take_socket();
  // The first frames of the tunnel may already be in what the session read.
  const std::unique_ptr<FrameReader> reader = session.take_reader();
  const std::uint64_t idle_ms = tunnel_timeout_ms(idle);
  const std::uint64_t cap_ms = tunnel_timeout_ms(cap);
  if (idle_ms == 0 || cap_ms == 0) return unavailable();
  const std::chrono::milliseconds timeout(cap_ms);
  if (!set_socket_timeouts(channel.get(), timeout) || !set_socket_timeouts(plain.get(), timeout)) return unavailable();
  // The cap starts counting here and no activity extends it; the idle limit is counted from the
  // last byte moved.
  Shared shared{platform::Guarded<Transport>(std::move(session.transport())),
                {},
                Clock::now() + timeout,
                std::chrono::milliseconds(idle_ms)};
  // All copies are made before a thread starts, so a failure here can return with nothing to join.
  CORE_TRY(Socket up_channel, tunnel_unavailable(channel.get()));
  CORE_TRY(Socket up_plain, tunnel_unavailable(plain.get()));
  CORE_TRY(Socket dog_channel, tunnel_unavailable(channel.get()));
  CORE_TRY(Socket dog_plain, tunnel_unavailable(plain.get()));

  std::thread watchdog, upstream;
  std::uint64_t up_count = 0;
  try {
    watchdog = std::thread([&shared, c = std::move(dog_channel), p = std::move(dog_plain)]() mutable {
      platform::name_this_thread("divadi-tun-dog");
      watch(shared);
      take_down(c, p);
    });
    upstream = std::thread([&shared, &up_count, c = std::move(up_channel), p = std::move(up_plain)]() mutable {
      platform::name_this_thread("divadi-tun-up");
      up_count = pump_up(shared, c.get(), p.get());
      // Wakes the watchdog, whose shutdown ends a `pump_down` still waiting for the channel.
      shared.done.set();
      c.close();
      p.close();
    });
  } catch (const std::system_error&) {
    // A thread that cannot start: nothing has moved yet; stop what did start.
    shared.done.set();
    // If the second thread failed to start, the watchdog still borrows `shared` and must finish
    // first.
    if (watchdog.joinable()) watchdog.join();
    return unavailable();
  }
  const std::uint64_t down_count = pump_down(shared, *reader, channel.get(), plain.get());
  // Set before the joins: without it the watchdog would sleep on until a time limit, and
  // `upstream` could stay blocked in a read.
  shared.done.set();
  watchdog.join();
  upstream.join();
  // `up_count` needs no lock, as the join makes the other thread's write visible here.
  return TunnelCounts{up_count, down_count};
}

}  // namespace network::wire
