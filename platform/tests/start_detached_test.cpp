#include "platform/start_detached.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <ios>
#include <optional>
#include <sstream>
#include <string>

#include "platform/tests/waiting.hpp"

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

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string wait_for_text(const std::string& path) {
  std::string text;
  return platform::test::eventually([&] { return (text = file_text(path)).ends_with("end\n"); }) ? text : "";
}

// The state letter of /proc/<pid>/stat ('Z': a zombie), or none once the
// process is gone. A process reaped between the open and the read fails the
// read with ESRCH, which the stream throws: gone, too.
std::optional<char> process_state(const std::string& pid) {
  std::string stat;
  try {
    stat = file_text("/proc/" + pid + "/stat");
  } catch (const std::ios_base::failure&) {
    return std::nullopt;
  }
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return std::nullopt;
  return stat[close + 2];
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

// A started program that ends is reaped: neither it nor its zombie stays.
TEST(StartDetached, ReapsWhatEnds) {
  const std::string report = ::testing::TempDir() + "divadi-start-detached-reaped";
  std::remove(report.c_str());
  ASSERT_TRUE(platform::start_detached({"/bin/sh", "-c", "printf '%s\\nend\\n' $$ > \"$1\"", "sh", report}).ok());
  const std::string text = wait_for_text(report);
  const std::string pid = text.substr(0, text.find('\n'));
  ASSERT_FALSE(pid.empty());
  EXPECT_TRUE(platform::test::eventually([&] { return !process_state(pid).has_value(); }))
      << "state " << process_state(pid).value_or('?');
  std::remove(report.c_str());
}

}  // namespace
