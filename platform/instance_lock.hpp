#pragma once
// One running instance per data folder.
//
// The lock is `flock(LOCK_EX)` on `companion-instance.lock` in the data
// folder. The file's content is never read or written and the file is never
// deleted; it only carries the lock. The kernel drops the lock when the
// process ends, however it ends, so a crashed instance never blocks the next.

#include <chrono>
#include <functional>
#include <string>

#include "core/result.hpp"

namespace platform {

inline constexpr const char* instance_lock_file_name = "companion-instance.lock";
// How long a second start keeps trying while another process holds the lock.
inline constexpr std::chrono::milliseconds instance_lock_patience{12'000};
inline constexpr std::chrono::milliseconds instance_lock_retry{100};

// The held lock. Closing it (the destructor) unlocks; the program keeps it
// until it exits.
class InstanceLock {
 public:
  explicit InstanceLock(int fd) : fd_(fd) {}
  InstanceLock(InstanceLock&& other) noexcept;
  InstanceLock& operator=(InstanceLock&&) = delete;
  InstanceLock(const InstanceLock&) = delete;
  ~InstanceLock();

  // False for the answer of a start that a running instance took over.
  [[nodiscard]] bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Opens (creating when missing, never truncating) the lock file in `folder`
// and takes the lock without waiting, again every 100 ms while another holder
// has it, until `patience` has passed since the first try; the deadline is
// looked at only after a refusal. Messages:
//   the file cannot be opened: "Appstart vergrendeld; controleer je appopslag"
//   still held at the deadline: "De app wordt al gestart of reageert niet; er is geen tweede instantie geopend"
//   any other lock error: "De appvergrendeling is niet beschikbaar; geen tweede instantie gestart"
// Blocks the calling thread while it waits.
[[nodiscard]] core::Result<InstanceLock> acquire_instance_lock(const std::string& folder,
                                                               std::chrono::milliseconds patience);

// The same, but before each try (the first at once, then every 100 ms)
// `hand_over` is asked whether a running instance took this start over;
// when it answers true the start ends there: a lock that is not `held()`,
// the lock file closed.
[[nodiscard]] core::Result<InstanceLock> acquire_or_hand_over(const std::string& folder,
                                                              std::chrono::milliseconds patience,
                                                              const std::function<bool()>& hand_over);

}  // namespace platform
