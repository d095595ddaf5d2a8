#include "platform/mdns/service_responder.hpp"

#include <gtest/gtest.h>

#include "platform/mdns/service_browse.hpp"

namespace platform::mdns {
namespace {

const std::string type = "_divadi-test._tcp.local.";

ServiceRecord bridge() {
  return {"setlist-1", type, "one.setlist.example.local.", 17770, {{"id", "1"}, {"service", "setlist"}, {"root", "r"}}};
}

std::vector<std::uint8_t> query(std::vector<Question> questions) { return build_query(questions); }

std::vector<Record> records_of(const std::optional<Reply>& reply) { return *parse_response(reply->bytes); }

const core::text::Ipv4 lan{192, 168, 1, 20};
const core::text::Ipv4 second{10, 0, 0, 20};

// Our browse reads what the responder answers: the service resolves with
// its host, port, this interface's addresses (in address order) and the
// TXT entries in order.
TEST(ServiceResponder, BrowseResolvesAnswer) {
  ServiceResponder responder;
  ASSERT_TRUE(responder.add(bridge(), 0));
  ServiceBrowse browse(type, 0);
  const core::text::Ipv4 addresses[] = {lan, second};
  const auto reply = responder.answer(browse.take_query(0), addresses, false);
  ASSERT_TRUE(reply);
  EXPECT_FALSE(reply->unicast);
  const auto events = browse.on_datagram(reply->bytes, 0);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1], BrowseEvent(ServiceResolved{
                           "setlist-1." + type, {second, lan}, 17770, "one.setlist.example.local.", bridge().txt}));
}

// Each question gets what it asks for, whatever the case of its name; what
// is not ours gets no answer at all.
TEST(ServiceResponder, Answers) {
  ServiceResponder responder;
  ASSERT_TRUE(responder.add(bridge(), 0));
  const core::text::Ipv4 addresses[] = {lan};
  struct Case {
    Question question;
    std::vector<std::uint16_t> answer_types;  // then the additional ones
    std::size_t answers;
  };
  const Case cases[] = {
      {{type, type_ptr}, {type_ptr, type_srv, type_txt, type_a}, 1},
      {{"SETLIST-1._divadi-test._tcp.local.", type_srv}, {type_srv, type_a}, 1},
      {{"setlist-1._divadi-test._tcp.local.", type_txt}, {type_txt, type_a}, 1},
      {{"setlist-1._divadi-test._tcp.local.", type_any}, {type_srv, type_txt, type_a}, 2},
      {{"one.setlist.example.local.", type_a}, {type_a}, 1},
  };
  for (const auto& c : cases) {
    const auto reply = responder.answer(query({c.question}), addresses, false);
    ASSERT_TRUE(reply) << c.question.name;
    std::vector<std::uint16_t> types;
    for (const auto& r : records_of(reply)) types.push_back(r.type);
    EXPECT_EQ(types, c.answer_types) << c.question.name;
    EXPECT_EQ(reply->bytes[7], c.answers) << c.question.name;
  }
  for (const Question& q : {Question{"_other._tcp.local.", type_ptr}, Question{"one.setlist.example.local.", type_aaaa},
                            Question{"elsewhere.local.", type_a}})
    EXPECT_FALSE(responder.answer(query({q}), addresses, false)) << q.name;
  EXPECT_FALSE(responder.answer(build_announcement(std::vector{bridge()}, addresses, false), addresses, false));
  // An interface without an address of its own answers the host with nothing.
  EXPECT_FALSE(responder.answer(query({{"one.setlist.example.local.", type_a}}), {}, false));
}

// A query from another port is answered to the asker with its id and short
// lifetimes; the QU bit asks for a unicast answer with full ones.
TEST(ServiceResponder, UnicastReplies) {
  ServiceResponder responder;
  ASSERT_TRUE(responder.add(bridge(), 0));
  const core::text::Ipv4 addresses[] = {lan};
  auto asked = query({{type, type_ptr}});
  asked[0] = 0x42;
  const auto legacy = responder.answer(asked, addresses, true);
  ASSERT_TRUE(legacy);
  EXPECT_TRUE(legacy->unicast);
  EXPECT_EQ(legacy->bytes[0], 0x42);
  for (const auto& r : records_of(legacy)) {
    EXPECT_EQ(r.ttl, 10u);
    EXPECT_FALSE(r.cache_flush);
  }
  auto qu = query({{type, type_ptr}});
  qu[qu.size() - 2] |= 0x80;
  const auto unicast = responder.answer(qu, addresses, false);
  ASSERT_TRUE(unicast);
  EXPECT_TRUE(unicast->unicast);
  EXPECT_EQ(records_of(unicast)[0].ttl, 4500u);
}

// Three announcement rounds, 1 s then 2 s apart, again after a change of
// interfaces; a removed service is announced no more.
TEST(ServiceResponder, AnnouncementRounds) {
  ServiceResponder responder;
  ASSERT_TRUE(responder.add(bridge(), 100));
  std::vector<std::uint64_t> rounds;
  for (std::uint64_t at = 100; at < 10'000; at += 50)
    if (!responder.take_announcements(at).empty()) rounds.push_back(at);
  EXPECT_EQ(rounds, (std::vector<std::uint64_t>{100, 1100, 3100}));
  EXPECT_EQ(responder.next_announcement_ms(), UINT64_MAX);
  responder.reannounce(20'000);
  EXPECT_EQ(responder.take_announcements(20'000).size(), 1u);
  ASSERT_TRUE(responder.remove("SETLIST-1._divadi-test._tcp.local."));
  EXPECT_TRUE(responder.take_announcements(21'000).empty());
  EXPECT_FALSE(responder.remove("setlist-1._divadi-test._tcp.local."));
}

// The goodbye withdraws every record with TTL 0; a browse that hears it
// removes the service.
TEST(ServiceResponder, Goodbye) {
  const core::text::Ipv4 addresses[] = {lan};
  const auto services = std::vector{bridge()};
  ServiceBrowse browse(type, 0);
  (void)browse.on_datagram(build_announcement(services, addresses, false), 0);
  const auto goodbye = build_announcement(services, addresses, true);
  const auto withdrawn = parse_response(goodbye);
  ASSERT_TRUE(withdrawn);
  EXPECT_EQ(withdrawn->size(), 4u);
  for (const auto& r : *withdrawn) EXPECT_EQ(r.ttl, 0u);
  EXPECT_EQ(browse.on_datagram(goodbye, 1), (std::vector<BrowseEvent>{ServiceRemoved{type, "setlist-1." + type}}));
}

// Records that DNS or DNS-SD cannot carry are refused, and a full name
// registered twice.
TEST(ServiceResponder, RefusedRecords) {
  auto with = [](auto change) {
    auto r = bridge();
    change(r);
    return r;
  };
  const ServiceRecord refused[] = {
      with([](ServiceRecord& r) { r.instance = ""; }),
      with([](ServiceRecord& r) { r.instance = std::string(64, 'x'); }),
      with([](ServiceRecord& r) { r.instance = "a.b"; }),
      with([](ServiceRecord& r) { r.service_type = "_x._sctp.local."; }),
      with([](ServiceRecord& r) { r.service_type = "x._tcp.local."; }),
      with([](ServiceRecord& r) { r.host = "one.example.com."; }),
      with([](ServiceRecord& r) { r.host = "one..local."; }),
      with([](ServiceRecord& r) { r.port = 0; }),
      with([](ServiceRecord& r) {
        r.txt.push_back({"", "x"});
      }),
      with([](ServiceRecord& r) {
        r.txt.push_back({"a=b", "x"});
      }),
      with([](ServiceRecord& r) {
        r.txt.push_back({"k", std::string(254, 'v')});
      }),
      with([](ServiceRecord& r) {
        r.txt.assign(6, {"k", std::string(250, 'v')});
      }),
  };
  for (const auto& r : refused) EXPECT_FALSE(check_service_record(r)) << r.instance << " " << r.host;
  EXPECT_TRUE(check_service_record(with([](ServiceRecord& r) { r.instance = std::string(63, 'x'); })));
  EXPECT_TRUE(check_service_record(with([](ServiceRecord& r) { r.txt.push_back({"k", std::string(253, 'v')}); })));
  ServiceResponder responder;
  ASSERT_TRUE(responder.add(bridge(), 0));
  EXPECT_FALSE(responder.add(with([](ServiceRecord& r) { r.instance = "SETLIST-1"; }), 0));
}

}  // namespace
}  // namespace platform::mdns
