#include "platform/stop_signals.hpp"

#include <pthread.h>
#include <signal.h>

#include <atomic>

namespace platform {
namespace {

sigset_t stop_signal_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

// The thread that blocked the stop signals, set once before any thread of
// ours starts. Threads that libraries start before `main` (the web engine's
// JavaScriptCore threads, also in a headless run) keep the signals open; one
// that lands there while the waiter is not yet in `sigwait` would end the
// process with the default action.
pthread_t waiter;
std::atomic<bool> waiter_set{false};

// Async-signal-safe: hands the signal to the waiter, where it stays pending
// until `wait_for_stop_signal` takes it.
void pass_to_waiter(int signal_number) {
  if (!waiter_set.load() || ::pthread_equal(::pthread_self(), waiter)) {
    // The waiter itself has them open (the window's loop before its own
    // handler): the default action, as without this handler.
    ::signal(signal_number, SIG_DFL);
    (void)::raise(signal_number);
    return;
  }
  (void)::pthread_kill(waiter, signal_number);
}

}  // namespace

void block_stop_signals() {
  const auto set = stop_signal_set();
  (void)::pthread_sigmask(SIG_BLOCK, &set, nullptr);
  waiter = ::pthread_self();
  waiter_set.store(true);
  struct sigaction action {};
  action.sa_handler = pass_to_waiter;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  (void)::sigaction(SIGINT, &action, nullptr);
  (void)::sigaction(SIGTERM, &action, nullptr);
}

int wait_for_stop_signal() {
  const auto set = stop_signal_set();
  int signal_number = 0;
  while (::sigwait(&set, &signal_number) != 0) {
  }
  return signal_number;
}

}  // namespace platform
