#include "platform/instance_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ =
        std::filesystem::temp_directory_path() / ("divadi-lock-" + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder() const { return folder_.string(); }
  std::filesystem::path lock_file() const { return folder_ / "companion-instance.lock"; }

  std::filesystem::path folder_;
};

// The first instance gets the lock and creates the lock file; a second one
// (another open file, as a second process would hold) is refused after its
// patience with the give-up message.
TEST_F(InstanceLockTest, ASecondHolderGivesUpAfterItsPatience) {
  auto first = platform::acquire_instance_lock(folder(), 0ms);
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(std::filesystem::exists(lock_file()));

  auto second = platform::acquire_instance_lock(folder(), 300ms);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error().message, "De app wordt al gestart of reageert niet; er is geen tweede instantie geopend");
}

// A second start keeps retrying and wins as soon as the first holder ends.
TEST_F(InstanceLockTest, AWaitingStartWinsWhenTheHolderEnds) {
  std::optional<platform::InstanceLock> first;
  {
    auto taken = platform::acquire_instance_lock(folder(), 0ms);
    ASSERT_TRUE(taken.ok());
    first.emplace(std::move(taken).value());
  }
  std::thread release([&] {
    std::this_thread::sleep_for(300ms);
    first.reset();
  });
  auto second = platform::acquire_instance_lock(folder(), 10s);
  release.join();
  EXPECT_TRUE(second.ok());
}

// An existing lock file is used as it is: its content is never touched.
TEST_F(InstanceLockTest, AnExistingLockFileIsReusedUnchanged) {
  std::ofstream(lock_file()) << "left by an older version";
  auto lock = platform::acquire_instance_lock(folder(), 0ms);
  ASSERT_TRUE(lock.ok());
  std::ifstream in(lock_file());
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "left by an older version");
}

// Before each try the running instance may take the start over: the first
// ask comes before the first try, the next after each refusal, and a
// taken-over start holds no lock.
TEST_F(InstanceLockTest, ARunningInstanceTakesTheStartOver) {
  auto first = platform::acquire_instance_lock(folder(), 0ms);
  ASSERT_TRUE(first.ok());
  int asked = 0;
  auto handed = platform::acquire_or_hand_over(folder(), 10s, [&asked] { return ++asked == 3; });
  ASSERT_TRUE(handed.ok());
  EXPECT_FALSE(handed->held());
  EXPECT_EQ(asked, 3);
}

// A folder where the lock file cannot be opened ends the start with its own
// message.
TEST_F(InstanceLockTest, AnUnopenableLockFileIsReported) {
  auto lock = platform::acquire_instance_lock((folder_ / "missing").string(), 0ms);
  ASSERT_FALSE(lock.ok());
  EXPECT_EQ(lock.error().message, "Appstart vergrendeld; controleer je appopslag");
}

}  // namespace
