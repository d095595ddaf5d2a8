#include "platform/stop_signals.hpp"

#include <pthread.h>
#include <signal.h>

namespace platform {
namespace {

sigset_t stop_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

void block_stop_signals() {
  const auto set = stop_signal_set();
  (void)::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int wait_for_stop_signal() {
  const auto set = stop_signal_set();
  int signal_number = 0;
  while (::sigwait(&set, &signal_number) != 0) {
  }
  return signal_number;
}

}  // namespace platform
