// The link file's key: exactly 32 numbers, read back byte for byte, and a
// shorter or longer array refused without reading past its end.

#include "network/local_link/link_file.hpp"

#include <gtest/gtest.h>

#include "network/local_link/messages.hpp"
#include "network/tests/updates/scratch_folder.hpp"

namespace network::local_link {
namespace {

using updates::testing::ScratchFolder;
using updates::testing::write_file;

// A key array of `count` numbers, each its index times 7 (mod 256).
std::string key_text(std::size_t count) {
  std::string text = "[";
  for (std::size_t i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(i * 7 % 256);
  return text + "]";
}

core::Result<Endpoint> read_text(const std::string& text, LinkFileForms forms) {
  const ScratchFolder scratch("link-file");
  write_file(scratch.file("link.json"), text);
  return read_link_file(scratch.file("link.json"), forms);
}

TEST(LinkFileKey, ReadWholeOrRefused) {
  for (const auto forms : {LinkFileForms::object, LinkFileForms::object_or_array}) {
    for (const std::size_t count : {0, 1, 31, 33, 64}) {
      const auto object = read_text(R"({"port":1,"key":)" + key_text(count) + "}", forms);
      EXPECT_EQ(object ? "read" : object.error().message, messages::link_invalid) << count;
      const auto array = read_text("[1," + key_text(count) + "]", forms);
      EXPECT_EQ(array ? "read" : array.error().message, messages::link_invalid) << count;
    }
    const auto read = read_text(R"({"key":)" + key_text(32) + R"(,"port":40123})", forms);
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(read->port, 40123);
    for (std::size_t i = 0; i < read->key.size(); ++i) EXPECT_EQ(read->key[i], i * 7 % 256) << i;
  }
  const auto array = read_text("[2," + key_text(32) + "]", LinkFileForms::object_or_array);
  ASSERT_TRUE(array) << array.error().message;
  EXPECT_EQ(write_link_file(*array), R"({"port":2,"key":)" + key_text(32) + "}");
}

}  // namespace
}  // namespace network::local_link
