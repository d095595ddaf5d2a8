#include "network/companion/ensure.hpp"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "network/companion/ask.hpp"
#include "network/companion/server.hpp"
#include "network/tests/companion/environment.hpp"
#include "platform/tests/waiting.hpp"
#include "test_paths/sibling_stand_in.hpp"

namespace network::companion {
namespace {

using test::file_text;
using core::json::Value;
using namespace std::chrono_literals;

// A computer of our own in a scratch folder: the data root is XDG_DATA_HOME,
// no test-environment variable is set, and the recorder's program, when
// installed, is the stand-in of tests/companion/sibling_stand_in.cpp.
class SiblingStart : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"DIVADI_SHOW_DATA", "MIXLANE_NATIVE_DATA", "DIVADI_RECORDER_DATA",
                             "DIVADI_MIRL_DEV_ORIGIN", "STAND_IN_DELAY_MS"})
      environment.set(name, std::nullopt);
    environment.set("XDG_DATA_HOME", root.path());
    recorder_folder = root.file("nl.divadi.recorder");
  }
  void TearDown() override {
    for (const pid_t pid : started()) ::kill(pid, SIGTERM);
    for (const pid_t pid : started()) EXPECT_TRUE(ends(pid)) << "stand-in " << pid << " left behind";
    forget_failed_starts();
  }

  void install_recorder() {
    const auto program = installed_program(CompanionApp::recorder).value();
    EXPECT_EQ(program, root.file("Programs/DIVADI/Recorder/DIVADI Recorder"));
    std::filesystem::create_directories(std::filesystem::path(program).parent_path());
    std::filesystem::create_symlink(SIBLING_STAND_IN, program);
  }

  // The process ids of every start of the stand-in, in order.
  std::vector<pid_t> started() const {
    std::vector<pid_t> pids;
    std::ifstream in(recorder_folder + "/starts");
    for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
    return pids;
  }

  // True once `pid` is gone: ended and reaped, not left as a zombie.
  static bool ends(pid_t pid) {
    return platform::test::eventually([pid] { return ::kill(pid, 0) != 0 && errno == ESRCH; });
  }

  test::ScratchFolder root;
  test::ScopedEnvironment environment;
  std::string recorder_folder;
};

// A stopped recorder is started once, without a shell, in the background:
// its own session, the standard streams on /dev/null, the one argument; it
// answers then, and is reaped when it ends.
TEST_F(SiblingStart, StartsAnInstalledAppAndReapsIt) {
  install_recorder();
  environment.set("STAND_IN_DELAY_MS", "400");
  ASSERT_TRUE(ensure_app_running(CompanionApp::recorder).ok());
  ASSERT_EQ(started().size(), 1u);
  const auto report_text = file_text(recorder_folder + "/stand-in.json");
  const auto report = core::json::read(report_text, report_text.size()).value();
  EXPECT_EQ(report["args"], Value::array({"--divadi-background"}));
  EXPECT_EQ(report["streams"], Value::array({"/dev/null", "/dev/null", "/dev/null"}));
  EXPECT_EQ(report["own_session"], true);

  EXPECT_EQ(query_app(CompanionApp::recorder, RecorderMacStatus{}).value(), (Value{{"mac", "02:00:00:00:00:01"}}));
  // Running now: woken, not started again.
  ASSERT_TRUE(ensure_app_running(CompanionApp::recorder).ok());
  EXPECT_EQ(started().size(), 1u);

  const pid_t pid = started().front();
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  EXPECT_TRUE(ends(pid));
  EXPECT_FALSE(std::filesystem::exists(recorder_folder + "/companion.json"));
}

// Two callers at the same moment start the app at most once.
TEST_F(SiblingStart, TwoCallersStartItOnce) {
  install_recorder();
  auto first = std::async(std::launch::async, [] { return ensure_app_running(CompanionApp::recorder); });
  auto second = std::async(std::launch::async, [] { return ensure_app_running(CompanionApp::recorder); });
  EXPECT_TRUE(first.get().ok());
  EXPECT_TRUE(second.get().ok());
  EXPECT_EQ(started().size(), 1u);
}

// A companion.json left by a recorder that crashed fails the wake, after
// which the installed program is started.
TEST_F(SiblingStart, AStaleEntryLeadsToAStart) {
  install_recorder();
  std::filesystem::create_directories(recorder_folder);
  std::ofstream(recorder_folder + "/companion.json") << entry_text({CompanionApp::recorder, 1, {}});
  ASSERT_TRUE(ensure_app_running(CompanionApp::recorder).ok());
  EXPECT_EQ(started().size(), 1u);
}

// Not installed: the message names the program; a second call within 3 s
// does not try again, unless the failure is forgotten.
TEST_F(SiblingStart, AMissingProgramIsReportedAndNotRetriedAtOnce) {
  EXPECT_EQ(ensure_app_running(CompanionApp::mixlane).error().message,
            "DIVADI Mixlane: DIVADI Mixlane is niet geïnstalleerd op dit toestel");
  EXPECT_EQ(ensure_app_running(CompanionApp::mixlane).error().message,
            "Mixlane; kon nog niet starten; probeer over enkele seconden opnieuw");
  forget_failed_starts();
  EXPECT_EQ(ensure_app_running(CompanionApp::mixlane).error().message,
            "DIVADI Mixlane: DIVADI Mixlane is niet geïnstalleerd op dit toestel");
}

// With a test-environment variable set nothing is started, but a running
// app is still woken.
TEST_F(SiblingStart, TheTestEnvironmentStartsNothing) {
  install_recorder();
  environment.set("DIVADI_RECORDER_DATA", recorder_folder);
  EXPECT_EQ(ensure_app_running(CompanionApp::recorder).error().message,
            "DIVADI Recorder: Testomgeving: gebruik een eigen appstart-fixture; er wordt geen geïnstalleerde app "
            "gestart");
  EXPECT_TRUE(started().empty());

  Handlers answers;
  answers.query = [](CompanionQuery) -> core::Result<Value> { return Value(1); };
  answers.open = [] { return core::ok(); };
  answers.wake = [] { return core::ok(); };
  const auto running = start_endpoint(CompanionApp::recorder, recorder_folder, answers).value();
  EXPECT_TRUE(ensure_app_running(CompanionApp::recorder).ok());
  release_registration(running);
}

// Without a data root there is no installation to look in.
TEST_F(SiblingStart, NoDataRootMeansNoInstallation) {
  environment.set("XDG_DATA_HOME", std::nullopt);
  environment.set("HOME", std::nullopt);
  EXPECT_EQ(ensure_app_running(CompanionApp::recorder).error().message, "DIVADI Recorder: Appinstallatie ontbreekt");
}

}  // namespace
}  // namespace network::companion
