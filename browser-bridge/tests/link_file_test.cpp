/*
 * Checks the small JSON file through which a server makes its port and key known to a client on
 * the same computer. Text goes from write_link_file through publish_link_file to disk, and
 * read_link_file turns it back into an Endpoint under strict rules. The remaining tests cover
 * replacing the file in one step and removing it only while it still holds the caller's key.
 */
#include "browser-bridge/onboarding_local/link_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "browser-bridge/onboarding_local/messages.hpp"
#include "browser-bridge/tests/scratch_folder.hpp"

namespace browser_bridge::onboarding_local {
namespace {

using testing::ScratchFolder;

Endpoint sample() {
  Endpoint endpoint{40123, {}};
  // Gives 32 different bytes, from 0 to 31 * 8 = 248, so none overflows and a swapped or lost byte
  // shows in the comparison.
  for (std::size_t i = 0; i < endpoint.key.size(); ++i) endpoint.key[i] = static_cast<std::uint8_t>(i * 8);
  return endpoint;
}

// Puts ones before a chosen last element: numbers(3) gives [1,1,7]. The last value can thus be out
// of range while the count stays right. A count of 0 gives [] without it.
std::string numbers(int count, const std::string& last = "7") {
  std::string text = "[";
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + (i == count - 1 ? last : std::string("1"));
  return text + "]";
}

TEST(LinkFile, CompactTextReadsBack) {
  const ScratchFolder scratch;
  const Endpoint endpoint = sample();
  const std::string text = write_link_file(endpoint);
  EXPECT_TRUE(text.starts_with(R"({"port":40123,"key":[0,8,16,)")) << text;
  EXPECT_TRUE(text.ends_with(",248]}")) << text;
  EXPECT_EQ(text.find(' '), std::string::npos);
  // 150 is the longest possible text: 21 bytes up to the bracket with a five-digit port, 32
  // numbers of three digits, 31 commas and 2 closing bytes. This sample takes 135.
  EXPECT_LE(text.size(), 150u);
  ScratchFolder::write(scratch.path("link.json"), text);
  const auto read = read_link_file(scratch.path("link.json"));
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(read->port, endpoint.port);
  EXPECT_EQ(read->key, endpoint.key);
}

TEST(LinkFile, AcceptedForms) {
  const std::string key = numbers(32);
  const std::string invalid(messages::link_invalid);
  const std::string padded = R"({"port":1,"key":)" + key + "}";
  // Unlike the identity file, an extra member is refused here. The port must be a whole number
  // from 0 to 65535, so 80.0 and "80" fail, and the key needs exactly 32 numbers from 0 to 255.
  // The size limit of 2048 bytes counts trailing spaces, as the two padded cases show.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"port":65535,"key":)" + key + "}", "ok"},
      {" {\n \"key\" : " + key + ", \"port\" : 0 }\n", "ok"},
      {padded + std::string(2048 - padded.size(), ' '), "ok"},
      {padded + std::string(2049 - padded.size(), ' '), invalid},
      {R"({"port":65536,"key":)" + key + "}", invalid},
      {R"({"port":-1,"key":)" + key + "}", invalid},
      {R"({"port":80.0,"key":)" + key + "}", invalid},
      {R"({"port":"80","key":)" + key + "}", invalid},
      {R"({"port":1,"port":2,"key":)" + key + "}", invalid},
      {R"({"port":1,"key":)" + key + R"(,"x":1})", invalid},
      {R"({"port":1})", invalid},
      {R"({"port":1,"key":)" + numbers(31) + "}", invalid},
      {R"({"port":1,"key":)" + numbers(33) + "}", invalid},
      {R"({"port":1,"key":)" + numbers(32, "256") + "}", invalid},
      {R"({"port":1,"key":)" + numbers(32, "-1") + "}", invalid},
      {R"({"port":1,"key":)" + key + "} x", invalid},
      {"[]", invalid},
  };
  for (const auto& [text, expected] : cases) {
    const ScratchFolder scratch;
    ScratchFolder::write(scratch.path("link.json"), text);
    const auto read = read_link_file(scratch.path("link.json"));
    EXPECT_EQ(read ? "ok" : read.error().message, expected) << text;
  }
  // A missing file and one that cannot be read get different messages, and neither is reported as
  // invalid text.
  const ScratchFolder scratch;
  EXPECT_EQ(read_link_file(scratch.path("none.json")).error().message, messages::open_other_app);
  std::filesystem::create_directory(scratch.path("folder.json"));
  EXPECT_EQ(read_link_file(scratch.path("folder.json")).error().message, messages::app_unavailable);
}

// The file holds a key: it is replaced whole, 0600, never left half.
TEST(LinkFile, PublishedPrivatelyInOneStep) {
  const ScratchFolder scratch;
  const std::string path = scratch.path("onboarding-local.json");
  // Starts from a file that others may read, so the check for 0600 proves that the mode does not
  // carry over from the file being replaced.
  ScratchFolder::write(path, "old");
  ::chmod(path.c_str(), 0644);
  ASSERT_TRUE(publish_link_file(path, "new"));
  EXPECT_EQ(ScratchFolder::read(path), "new");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_FALSE(std::filesystem::exists(scratch.path("onboarding-local.tmp")));

  // A folder under the temporary name keeps the new text from being created at all, so the
  // published file must stay as it was.
  std::filesystem::create_directory(scratch.path("onboarding-local.tmp"));
  EXPECT_EQ(publish_link_file(path, "newer").error().message, messages::link_not_created);
  std::filesystem::remove(scratch.path("onboarding-local.tmp"));
  // Here the temporary file can be made, but a file cannot take the place of a folder that has
  // something in it. The failure comes at the last step, and the temporary file must be cleaned
  // up.
  std::filesystem::create_directory(scratch.path("taken.json"));
  std::filesystem::create_directory(scratch.path("taken.json/inside"));
  EXPECT_EQ(publish_link_file(scratch.path("taken.json"), "newer").error().message, messages::link_not_written);
  EXPECT_FALSE(std::filesystem::exists(scratch.path("taken.tmp")));
  EXPECT_EQ(ScratchFolder::read(path), "new");
}

TEST(LinkFile, RemovedOnlyWithItsKey) {
  const ScratchFolder scratch;
  const std::string path = scratch.path("link.json");
  Endpoint other = sample();
  // The port stays equal and one key byte differs, 99 instead of 0, so the key alone decides
  // whether the file goes.
  other.key[0] = 99;
  ScratchFolder::write(path, write_link_file(other));
  remove_link_file_if_ours(path, sample().key);
  EXPECT_TRUE(std::filesystem::exists(path));
  remove_link_file_if_ours(path, other.key);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace browser_bridge::onboarding_local
