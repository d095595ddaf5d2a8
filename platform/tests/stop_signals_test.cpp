#include "platform/stop_signals.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace platform {
namespace {

// The child's exit status: 0 when the waiter took `sent`, 1 for another
// signal, 2 when a step of its own failed.
[[noreturn]] void child(int ready, int sent, int expected) {
  block_stop_signals();
  // A thread as a library starts it before main: the stop signals open.
  std::thread open_thread([] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    (void)::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    std::this_thread::sleep_for(std::chrono::seconds(30));
  });
  open_thread.detach();
  char byte = 'r';
  if (::write(ready, &byte, 1) != 1) ::_exit(2);
  // The signal comes while this thread is not waiting for it yet.
  if (::read(sent, &byte, 1) != 1) ::_exit(2);
  ::_exit(wait_for_stop_signal() == expected ? 0 : 1);
}

// A stop signal that lands on a thread with the signals open, while the
// waiter is still busy, reaches the waiter instead of ending the process.
TEST(StopSignals, SignalOnAnOpenThreadReachesTheWaiter) {
  for (const int signal_number : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal_number);
    int ready[2], sent[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(sent), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) child(ready[1], sent[0], signal_number);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(::kill(pid, signal_number), 0);
    // Time for the signal to land before the child goes on to wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_EQ(::write(sent[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (const int fd : {ready[0], ready[1], sent[0], sent[1]}) ::close(fd);
  }
}

}  // namespace
}  // namespace platform
