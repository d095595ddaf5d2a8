/*
 * Launches a program with posix_spawn and hands the child to the reaper instead of waiting for it.
 * Two small wrappers hold the spawn attributes and the stream redirections; both must live until
 * the spawn call returns and are released on each path out.
 */
#include "platform/start_detached.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>

#include <cerrno>

#include "core/files/atomic_write.hpp"
#include "platform/child_reaper.hpp"

extern char** environ;

namespace platform {
namespace {

// The child must not inherit the main thread's blocked stop signals.
class SpawnAttributes {
 public:
  // The empty mask and the new session take effect only through their flags; setting the mask
  // alone would change nothing.
  explicit SpawnAttributes(bool own_session) {
    posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes_, &none);
    short flags = POSIX_SPAWN_SETSIGMASK;
    if (own_session) flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attributes_, flags);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  [[nodiscard]] const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// The standard streams of the child, when they are not ours.
class SpawnStreams {
 public:
  // The actions are initialised even when the streams stay ours, because the destructor destroys
  // them either way.
  explicit SpawnStreams(bool quiet) : quiet_(quiet) {
    posix_spawn_file_actions_init(&actions_);
    if (!quiet) return;
    posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions_, 2, "/dev/null", O_WRONLY, 0);
  }
  SpawnStreams(const SpawnStreams&) = delete;
  SpawnStreams& operator=(const SpawnStreams&) = delete;
  ~SpawnStreams() { posix_spawn_file_actions_destroy(&actions_); }
  // A null pointer leaves the child with our own streams.
  [[nodiscard]] const posix_spawn_file_actions_t* get() const { return quiet_ ? &actions_ : nullptr; }

 private:
  bool quiet_;
  posix_spawn_file_actions_t actions_;
};

}  // namespace

core::Result<void> start_detached(const std::vector<std::string>& argv, const StartOptions& options) {
  if (argv.empty()) return core::fail(core::files::os_error_text(EINVAL));
  std::vector<char*> pointers;
  // The pointers borrow the strings of `argv`, which outlive the call. The closing null marks the
  // end of the list for the spawn.
  for (const auto& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);

  const SpawnAttributes attributes(options.own_session);
  const SpawnStreams streams(options.quiet_streams);
  const auto spawn = options.search_path ? ::posix_spawnp : ::posix_spawn;
  pid_t child = 0;
  const int rc = spawn(&child, pointers[0], streams.get(), attributes.get(), pointers.data(), environ);
  // The spawn returns its error number rather than setting errno. `child` holds a usable process
  // id only on success, so the reaper is called after this check.
  if (rc != 0) return core::fail(core::files::os_error_text(rc));

  reap_child(child);
  return core::ok();
}

// The default options apply: `xdg-open` is looked up in PATH and shares our session and streams.
core::Result<void> open_in_browser(const std::string& url) { return start_detached({"xdg-open", url}); }

}  // namespace platform
