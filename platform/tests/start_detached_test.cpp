#include "platform/start_detached.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

// A program that exists starts; one that does not is reported, not assumed.
TEST(StartDetached, ReportsWhetherTheProgramStarted) {
  EXPECT_TRUE(platform::start_detached({"true"}).ok());
  const auto missing = platform::start_detached({"divadi-no-such-program"});
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("os error"), std::string::npos);
  EXPECT_FALSE(platform::start_detached({}).ok());
}

}  // namespace

namespace {

std::string wait_for_text(const std::string& path) {
  for (int i = 0; i < 100; ++i) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.ends_with("end\n")) return text;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

// A background start: the program is the given path (no PATH search), its
// arguments arrive as they are, its standard streams lead to /dev/null and
// it leads a session of its own.
TEST(StartDetached, StartsInTheBackgroundOnItsOwn) {
  const std::string report = ::testing::TempDir() + "divadi-start-detached-report";
  std::remove(report.c_str());
  const std::string script =
      "i=$(readlink /proc/$$/fd/0); o=$(readlink /proc/$$/fd/1); e=$(readlink /proc/$$/fd/2); "
      "s=$(cut -d' ' -f6 /proc/$$/stat); printf '%s\\n' \"$i\" \"$o\" \"$e\" \"$s\" $$ \"$1\" end > \"$2\"";
  const platform::StartOptions background{.search_path = false, .own_session = true, .quiet_streams = true};
  ASSERT_TRUE(platform::start_detached({"/bin/sh", "-c", script, "sh", "a b;$(x) *", report}, background).ok());
  std::istringstream lines(wait_for_text(report));
  std::string in, out, err, session, pid, argument;
  std::getline(lines, in);
  std::getline(lines, out);
  std::getline(lines, err);
  std::getline(lines, session);
  std::getline(lines, pid);
  std::getline(lines, argument);
  EXPECT_EQ(in, "/dev/null");
  EXPECT_EQ(out, "/dev/null");
  EXPECT_EQ(err, "/dev/null");
  EXPECT_EQ(session, pid);
  EXPECT_EQ(argument, "a b;$(x) *");
  EXPECT_FALSE(platform::start_detached({"sh", "-c", "true"}, background).ok());
  std::remove(report.c_str());
}

}  // namespace
