/*
 * Runs pending joins through real files, with a ScratchFolder for each test. save_pending goes by
 * way of onboarding-pending.tmp to onboarding-pending.json, and load_pending reads the latter
 * back, with null for nothing pending. The tests pin the size limit that both functions keep,
 * which message a failure gives, and that a failed save leaves the previous value loadable.
 */
#include "browser-bridge/onboarding/pending_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "browser-bridge/onboarding/messages.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"
#include "core/json/reader.hpp"

namespace browser_bridge::onboarding {
namespace {

using core::json::Value;
using testing::ScratchFolder;

// Folds both outcomes into one text, the JSON of the value or the message of the error, so one
// comparison tells a null from a failure.
std::string verdict(const core::Result<Value>& value) { return value ? value->dump() : value.error().message; }

TEST(PendingFile, SavedCompactlyAndReadBack) {
  const ScratchFolder scratch;
  const std::string folder = scratch.path("");
  // A folder without the file is no error: it loads as null, the same as after saving an empty
  // Value.
  EXPECT_EQ(verdict(load_pending(folder)), "null");
  Value pending = Value::object();
  pending["id"] = "r1";
  pending["expires_at"] = 1700000000000u;
  pending["name"] = "Nieuw toestel";
  ASSERT_TRUE(save_pending(folder, pending));
  // The keys come out sorted, not in the order they were set, and without spaces.
  EXPECT_EQ(ScratchFolder::read(folder + "/onboarding-pending.json"),
            R"({"expires_at":1700000000000,"id":"r1","name":"Nieuw toestel"})");
  EXPECT_FALSE(std::filesystem::exists(folder + "/onboarding-pending.tmp"));
  EXPECT_EQ(*load_pending(folder), pending);
  ASSERT_TRUE(save_pending(folder, Value()));
  EXPECT_EQ(verdict(load_pending(folder)), "null");
}

TEST(PendingFile, ReadLimitsAndDamage) {
  // 47,998 letters and two quotes make 48,000 bytes, the most that loads. The trailing space of
  // the next case makes 48,001, which is refused although the JSON is still valid.
  const std::string at_limit = "\"" + std::string(47998, 'x') + "\"";
  const std::pair<std::string, std::string> cases[] = {
      {at_limit, "ok"},
      {at_limit + " ", std::string(messages::pending_unavailable)},
      {"{\"id\":", std::string(messages::pending_invalid)},
      {"", std::string(messages::pending_invalid)},
  };
  for (const auto& [text, expected] : cases) {
    const ScratchFolder scratch;
    ScratchFolder::write(scratch.path("onboarding-pending.json"), text);
    const auto value = load_pending(scratch.path(""));
    EXPECT_EQ(value ? "ok" : value.error().message, expected) << text.size() << " bytes";
  }
  const ScratchFolder scratch;
  // Something that exists but cannot be read as a file must give an error, not the null of a
  // missing file.
  std::filesystem::create_directory(scratch.path("onboarding-pending.json"));
  EXPECT_EQ(verdict(load_pending(scratch.path(""))), messages::pending_unavailable);
}

TEST(PendingFile, AFailedSaveKeepsTheOldFile) {
  const ScratchFolder scratch;
  const std::string folder = scratch.path("");
  ASSERT_TRUE(save_pending(folder, Value("old")));
  // A directory under the temporary name makes the save fail before the stored file is touched.
  std::filesystem::create_directory(folder + "/onboarding-pending.tmp");
  EXPECT_EQ(save_pending(folder, Value("new")).error().message, messages::pending_not_saved);
  EXPECT_EQ(verdict(load_pending(folder)), "\"old\"");
  EXPECT_EQ(save_pending(scratch.path("missing"), Value("new")).error().message, messages::pending_not_saved);
  EXPECT_FALSE(std::filesystem::exists(scratch.path("missing")));
}

// A reply of the service may be larger than a pending file may be: what is
// saved must load again, else the join could never be polled.
TEST(PendingFile, SavesNothingTheLoadWouldRefuse) {
  const ScratchFolder scratch;
  const std::string folder = scratch.path("");
  ASSERT_TRUE(save_pending(folder, Value("old")));
  const Value at_limit = std::string(47998, 'x');
  // The limit counts the written JSON: 47,999 letters and two quotes are 48,001 bytes, one too
  // many.
  for (const Value& over : {Value(std::string(47999, 'x')), Value{{"id", "r1"}, {"note", std::string(48000, 'x')}}}) {
    EXPECT_EQ(save_pending(folder, over).error().message, messages::pending_not_saved);
    EXPECT_EQ(verdict(load_pending(folder)), "\"old\"");
  }
  ASSERT_TRUE(save_pending(folder, at_limit));
  EXPECT_EQ(*load_pending(folder), at_limit);
}

// The saves share one temporary file; taking turns keeps each text whole.
TEST(PendingFile, ConcurrentSavesLeaveOneWholeValue) {
  const ScratchFolder scratch;
  const std::string folder = scratch.path("");
  std::vector<Value> values;
  // Lengths run from 4,000 to 7,500 and each value has its own letter, so a text mixed from two
  // saves would equal none of them.
  for (int i = 0; i < 8; ++i) values.push_back(Value{{"id", std::string(4000 + 500 * i, static_cast<char>('a' + i))}});
  std::vector<std::thread> savers;
  // The threads hold references into the vector, so it must be complete before the first one
  // starts.
  for (const Value& value : values)
    savers.emplace_back([&folder, &value] {
      for (int round = 0; round < 20; ++round) EXPECT_TRUE(save_pending(folder, value));
    });
  for (auto& saver : savers) saver.join();
  const auto stored = load_pending(folder);
  ASSERT_TRUE(stored) << stored.error().message;
  EXPECT_NE(std::find(values.begin(), values.end(), *stored), values.end());
  EXPECT_FALSE(std::filesystem::exists(folder + "/onboarding-pending.tmp"));
}

}  // namespace
}  // namespace browser_bridge::onboarding
