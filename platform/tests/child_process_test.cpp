// The test's child process: its output, a program that cannot start, its
// end as the test sees it, and its end when the test process dies without
// running its destructors.

#include "platform/tests/child_process.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/tests/waiting.hpp"

namespace platform::testing {
namespace {

TEST(ChildProcess, ReadsLinesAndTellsAMissingProgram) {
  ChildProcess echo({"/bin/sh", "-c", "echo one; echo two"});
  ASSERT_TRUE(echo.started());
  EXPECT_EQ(echo.read_line(std::chrono::seconds(30)), "one");
  EXPECT_EQ(echo.read_line(std::chrono::seconds(30)), "two");
  EXPECT_EQ(echo.read_line(std::chrono::seconds(30)), std::nullopt);

  ChildProcess missing({"/nonexistent/program"});
  EXPECT_FALSE(missing.started());
}

// A program that ended shows as ended; one still running never does.
TEST(ChildProcess, TellsItsEnd) {
  ChildProcess running({"/bin/sh", "-c", "echo up; exec sleep 600"});
  ChildProcess done({"/bin/sh", "-c", "exit 3"});
  ASSERT_EQ(running.read_line(std::chrono::seconds(30)), "up");
  EXPECT_TRUE(platform::test::eventually([&] { return done.ended(); }, std::chrono::seconds(30)));
  EXPECT_TRUE(done.ended());
  EXPECT_FALSE(running.ended());
}

// A process standing for a test that a sanitizer halts: it starts a
// long-lived child, passes on its process id and ends with _exit. The child
// holds the write end of a pipe as the test's output would, so the pipe ends
// only once it is gone.
TEST(ChildProcess, EndsWhenTheTestProcessDiesAbruptly) {
  int held[2];
  ASSERT_EQ(::pipe(held), 0);
  const pid_t test_process = ::fork();
  ASSERT_GE(test_process, 0);
  if (test_process == 0) {
    ::close(held[0]);
    ChildProcess stand_in({"/bin/sh", "-c", "echo $$; exec sleep 600"});
    const auto pid = stand_in.read_line(std::chrono::seconds(30)).value_or("0");
    ::_exit(::write(held[1], pid.data(), pid.size()) == static_cast<ssize_t>(pid.size()) ? 0 : 1);
  }
  ::close(held[1]);
  int status = -1;
  ASSERT_EQ(::waitpid(test_process, &status, 0), test_process);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  char text[32] = {};
  ASSERT_GT(::read(held[0], text, sizeof text - 1), 0);
  const pid_t stand_in = std::atoi(text);
  ASSERT_GT(stand_in, 0);
  pollfd end{held[0], POLLIN, 0};
  const bool ended = ::poll(&end, 1, 60'000) == 1 && ::read(held[0], text, 1) == 0;
  if (!ended) ::kill(stand_in, SIGKILL);
  EXPECT_TRUE(ended) << "the stand-in outlived its test process";
  ::close(held[0]);
}

}  // namespace
}  // namespace platform::testing
