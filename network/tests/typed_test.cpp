/*
 * Passes a two-member record between the two ends of a session pair and checks both the text that
 * arrives and the value read back from it. append_hello writes the record and read_hello reads it
 * by position, so both depend on the order in hello_names. The refusal test sends raw text instead
 * of a record, which lets malformed input reach the same reader.
 */
#include "network/wire/typed.hpp"

#include <gtest/gtest.h>

#include "core/json/object_text.hpp"
#include "network/tests/session_pair.hpp"
#include "network/wire/labels.hpp"

namespace network::wire {
namespace {

struct Hello {
  std::string name;
  std::uint64_t count = 0;
};

// The place in this list is the index read_hello uses: 0 for the name, 1 for the count. A new
// order here needs the same change there.
constexpr std::string_view hello_names[] = {"name", "count"};
constexpr core::json::RecordShape hello_shape{"Hello", hello_names};

void append_hello(std::string& out, const Hello& hello) {
  core::json::ObjectText object(out);
  object.text("name", hello.name);
  object.number("count", hello.count);
  object.close();
}

core::json::Read<Hello> read_hello(const core::json::Value& value, const core::json::Annotations* notes) {
  CORE_TRY(auto reader, core::json::RecordReader::open(value, hello_shape, notes));
  CORE_TRY(std::string name, reader.text(0));
  CORE_TRY(std::uint64_t count, reader.unsigned_number(1));
  return Hello{std::move(name), count};
}

struct Pair {
  WireSession initiator;
  WireSession responder;
};

Pair open_pair() {
  auto [i, r] = test::open_pair(Key{5}, labels::onboarding, Key{5}, labels::onboarding);
  return {std::move(i).value(), std::move(r).value()};
}

// A record goes out in its declared member order and comes back equal.
TEST(WireTyped, RecordRoundTrip) {
  auto ends = open_pair();
  ASSERT_TRUE(send_record(ends.initiator, Hello{"gitaar", 3}, append_hello));
  // Taken as plain text first, since comparing a decoded Hello could not show the order of the
  // members.
  auto text = receive_text(ends.responder);
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, R"({"name":"gitaar","count":3})");
  // The second record travels from responder to initiator, so both directions are covered.
  ASSERT_TRUE(send_record(ends.responder, Hello{"bas", 7}, append_hello));
  auto hello = receive_record(ends.initiator, read_hello);
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->name, "bas");
  EXPECT_EQ(hello->count, 7u);
}

// Texts that are not the record are all "Netwerkgegevens niet herkend".
TEST(WireTyped, RefusesWhatDoesNotFitTheRecord) {
  const char* texts[] = {
      R"({"name":"a","count":1,"count":2})",  // a member twice
      R"({"name":"a"})",                      // one missing
      R"({"name":"a","count":"1"})",          // a wrong type
      R"({"name":"a","count":1,"extra":0})",  // an unknown member
      R"([1,2)",                              // no JSON
  };
  for (const char* text : texts) {
    // A new pair for each text keeps one refused message from influencing the next case.
    auto ends = open_pair();
    ASSERT_TRUE(send_text(ends.initiator, text));
    auto hello = receive_record(ends.responder, read_hello);
    ASSERT_FALSE(hello) << text;
    EXPECT_EQ(hello.error().message, messages::data_unrecognised) << text;
  }
}

}  // namespace
}  // namespace network::wire
