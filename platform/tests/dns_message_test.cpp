#include "platform/mdns/dns_message.hpp"

#include <gtest/gtest.h>

#include "platform/tests/mdns_fixtures.hpp"

namespace platform::mdns {
namespace {

using testing::from_hex;
using testing::studio_announcement;

// A query's bytes: id 0, no flags, one question per name.
TEST(BuildQuery, Bytes) {
  const Question questions[] = {{"_apple-midi._udp.local.", type_ptr}, {"studio.local.", type_a}};
  EXPECT_EQ(build_query(questions), from_hex("000000000002000000000000"
                                             "0b5f6170706c652d6d696469045f756470056c6f63616c00000c0001"
                                             "0673747564696f056c6f63616c0000010001"));
  const Question unwritable[] = {{"no-final-dot", type_ptr},
                                 {"a..local.", type_ptr},
                                 {std::string(64, 'x') + ".local.", type_ptr},
                                 {"_x._udp.local.", type_srv}};
  EXPECT_EQ(build_query(unwritable), from_hex("000000000001000000000000025f78045f756470056c6f63616c0000210001"));
}

// The records of a real announcement, names decompressed; its TXT is empty.
TEST(ParseResponse, Announcement) {
  const auto records = parse_response(from_hex(studio_announcement));
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 4u);
  EXPECT_EQ((*records)[0],
            (Record{"_apple-midi._udp.local.", type_ptr, false, 4500, std::string("Studio._apple-midi._udp.local.")}));
  EXPECT_EQ((*records)[1],
            (Record{"Studio._apple-midi._udp.local.", type_srv, true, 120, SrvData{5004, "studio.local."}}));
  EXPECT_EQ((*records)[2], (Record{"Studio._apple-midi._udp.local.", type_txt, true, 4500, TxtData{}}));
  EXPECT_EQ((*records)[3], (Record{"studio.local.", type_a, true, 120, core::text::Ipv4{127, 0, 0, 1}}));
}

// What a responder writes reads back the same, TXT strings in order; a
// legacy reply echoes the query's id and questions.
TEST(BuildResponse, ReadsBack) {
  const Record answers[] = {
      {"_x._tcp.local.", type_ptr, false, 4500, std::string("A._x._tcp.local.")},
      {"A._x._tcp.local.", type_txt, true, 4500, TxtData{{"id=1", "service=mix", "flag"}}},
      {"A._x._tcp.local.", type_txt, true, 0, TxtData{}},
  };
  const Record additional[] = {{"a.local.", type_a, true, 120, core::text::Ipv4{10, 0, 0, 1}},
                               {"bad..local.", type_a, true, 120, core::text::Ipv4{10, 0, 0, 2}}};
  const auto records = parse_response(build_response(answers, additional));
  ASSERT_TRUE(records);
  EXPECT_EQ(*records, (std::vector<Record>{answers[0], answers[1], answers[2], additional[0]}));

  const Question asked[] = {{"a.local.", type_a}};
  const auto legacy = build_response(std::span(additional, 1), {}, 0x1234, asked);
  EXPECT_EQ(legacy[0], 0x12);
  EXPECT_EQ(legacy[1], 0x34);
  EXPECT_EQ(legacy[5], 1);  // one question
  EXPECT_EQ(parse_response(legacy)->size(), 1u);
}

// A query's questions with their id and QU bit; responses and questions of
// other classes are no questions for us.
TEST(ParseQuery, Questions) {
  const auto plain = from_hex(
      "abcd00000002000000000000"
      "0161056c6f63616c0000010001"    // a.local. A IN
      "0162056c6f63616c0000210003");  // b.local. SRV CH: not ours
  const auto query = parse_query(plain);
  ASSERT_TRUE(query);
  EXPECT_EQ(query->id, 0xabcd);
  ASSERT_EQ(query->questions.size(), 1u);
  EXPECT_EQ(query->questions[0].name, "a.local.");
  EXPECT_FALSE(query->unicast_reply);
  const auto qu = parse_query(from_hex("0000000000010000000000000161056c6f63616c0000ff8001"));
  ASSERT_TRUE(qu);
  EXPECT_TRUE(qu->unicast_reply);
  EXPECT_EQ(qu->questions[0].type, type_any);
  EXPECT_FALSE(parse_query(from_hex(studio_announcement)));
  for (std::size_t cut = 12; cut < plain.size(); ++cut) EXPECT_FALSE(parse_query(std::span(plain).first(cut))) << cut;
}

// Malformed messages are refused whole, never read past their end.
TEST(ParseResponse, Refused) {
  const auto good = from_hex(studio_announcement);
  EXPECT_FALSE(parse_response(build_query(std::vector<Question>{{"a.local.", type_a}})));  // a query
  for (std::size_t cut = 0; cut < good.size(); ++cut) EXPECT_FALSE(parse_response(std::span(good).first(cut))) << cut;
  auto forward = good;
  forward[53] = 0xC0;
  forward[54] = 0x60;  // the PTR's target points forwards
  EXPECT_FALSE(parse_response(forward));
  auto self = from_hex("000084000000000100000000c00c000c000100000078000100");  // a name pointing at itself
  EXPECT_FALSE(parse_response(self));
  auto long_a = from_hex("00008400000000010000000001610000010001000000780005");
  long_a.insert(long_a.end(), {1, 2, 3, 4, 5});  // an A record of five bytes is no address: skipped
  ASSERT_TRUE(parse_response(long_a));
  EXPECT_TRUE(parse_response(long_a)->empty());
  EXPECT_FALSE(parse_response(std::vector<std::uint8_t>(9001, 0)));
}

// Names longer than a DNS name may be are refused.
TEST(ParseResponse, NameLength) {
  auto message = from_hex("000084000000000100000000");
  for (int i = 0; i < 5; ++i) {
    message.push_back(63);
    message.insert(message.end(), 63, 'a');
  }
  message.insert(message.end(), {0, 0, 1, 0, 1, 0, 0, 0, 1, 0, 4, 1, 2, 3, 4});
  EXPECT_FALSE(parse_response(message));
}

}  // namespace
}  // namespace platform::mdns
