#pragma once
// A value behind a lock that remembers when a holder failed.
//
// "A holder failed" means: the scope that held the lock was left by an
// exception. Our code reports its own failures as `core::Result`, so an
// exception inside a held scope is never a user error; it is a broken
// invariant or an exhausted resource (std::bad_alloc, a throwing callback),
// and the guarded value may be half-changed. The lock then stays usable but
// every later holder is told, so that it can answer the restart message of
// its caller instead of working on that value. Nothing clears the mark: only
// a restart of the program does.
//
// Thread rule: any thread may lock; an access must be released on the thread
// that took it (it holds a std::unique_lock).

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

namespace platform {

template <class T = std::monostate>
class Guarded {
 public:
  class Access {
   public:
    Access(Access&& other) noexcept = default;
    Access& operator=(Access&&) = delete;
    Access(const Access&) = delete;
    ~Access() {
      if (owner_ != nullptr && lock_.owns_lock() && std::uncaught_exceptions() > exceptions_at_entry_)
        owner_->poisoned_.store(true);
    }

    // True when an earlier holder failed; the value may be half-changed.
    [[nodiscard]] bool poisoned() const { return poisoned_at_entry_; }

    T& operator*() { return owner_->value_; }
    T* operator->() { return &owner_->value_; }

   private:
    friend class Guarded;
    Access(Guarded& owner, std::unique_lock<std::mutex> lock)
        : owner_(&owner),
          lock_(std::move(lock)),
          exceptions_at_entry_(std::uncaught_exceptions()),
          poisoned_at_entry_(owner.poisoned_.load()) {}

    Guarded* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_at_entry_;
    bool poisoned_at_entry_;
  };

  template <class... Args>
  explicit Guarded(Args&&... args) : value_(std::forward<Args>(args)...) {}
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;

  // Waits for the lock. The access is granted also when the lock is
  // poisoned; the holder asks `poisoned()` and decides.
  [[nodiscard]] Access lock() { return Access(*this, std::unique_lock(mutex_)); }
  // The access when nobody holds the lock, else none; never waits. Only for
  // finding out whether another thread holds it: a thread that holds it
  // must not ask.
  [[nodiscard]] std::optional<Access> try_lock() {
    std::unique_lock held(mutex_, std::try_to_lock);
    if (!held.owns_lock()) return std::nullopt;
    return Access(*this, std::move(held));
  }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_;
};

}  // namespace platform
