#include "platform/start_detached.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

#include "core/files/atomic_write.hpp"
#include "platform/threads/thread_name.hpp"

extern char** environ;

namespace platform {
namespace {

// The child must not inherit the main thread's blocked stop signals.
class SpawnAttributes {
 public:
  SpawnAttributes() {
    posix_spawnattr_init(&attributes_);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes_, &none);
    posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  [[nodiscard]] const posix_spawnattr_t* get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

}  // namespace

core::Result<void> start_detached(const std::vector<std::string>& argv) {
  if (argv.empty()) return core::fail(core::files::os_error_text(EINVAL));
  std::vector<char*> pointers;
  for (const auto& argument : argv) pointers.push_back(const_cast<char*>(argument.c_str()));
  pointers.push_back(nullptr);

  const SpawnAttributes attributes;
  pid_t child = 0;
  const int rc = ::posix_spawnp(&child, pointers[0], nullptr, attributes.get(), pointers.data(), environ);
  if (rc != 0) return core::fail(core::files::os_error_text(rc));

  std::thread([child] {
    name_this_thread("divadi-reap");
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return core::ok();
}

core::Result<void> open_in_browser(const std::string& url) { return start_detached({"xdg-open", url}); }

}  // namespace platform
