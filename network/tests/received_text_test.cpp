#include "network/wire/received_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace network::wire {
namespace {

void fill(char* bytes, std::size_t from, std::size_t to) {
  for (std::size_t i = from; i < to; ++i) bytes[i] = static_cast<char>('a' + i % 26);
}

// A text keeps its bytes as it grows, from a small room to one past the size
// from which its room is taken in huge pages, and a moved text takes them
// along; within its reserved room it never moves.
TEST(ReceivedText, KeepsItsBytesAsItGrows) {
  ReceivedText text;
  std::string expected;
  for (const std::size_t size : {std::size_t{1}, std::size_t{100}, std::size_t{70'000}, std::size_t{2 << 20},
                                 std::size_t{(2 << 20) + 1}, std::size_t{7'340'032}}) {
    const std::size_t at = text.size();
    text.resize(size);
    fill(text.data(), at, size);
    expected.resize(size);
    fill(expected.data(), at, size);
    ASSERT_EQ(text.view(), expected) << size;
  }
  text.resize(10);
  expected.resize(10);
  EXPECT_EQ(text.view(), expected);

  ReceivedText moved(std::move(text));
  EXPECT_EQ(moved.view(), expected);
  EXPECT_EQ(text.size(), 0u);

  ReceivedText reserved;
  reserved.reserve(7'340'032);
  const char* room = reserved.data();
  for (const std::size_t size : {std::size_t{60'000}, std::size_t{3 << 20}, std::size_t{7'340'032}}) {
    reserved.resize(size);
    EXPECT_EQ(reserved.data(), room) << size;
  }
}

}  // namespace
}  // namespace network::wire
