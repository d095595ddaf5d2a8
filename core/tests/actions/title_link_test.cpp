#include "core/actions/title_link.hpp"

#include <gtest/gtest.h>

#include "core/tests/live_fixture.hpp"
#include "core/tests/helpers.hpp"
#include "core/text/uuid.hpp"

namespace core {
namespace {

using testing::RecordingSender;
using testing::repeat;

using namespace std::string_literals;

live::SelectionEvent event(std::string id, std::string title) { return {std::move(id), "song-1", std::move(title)}; }

class TitleLink : public ::testing::Test {
 protected:
  live::TitleLinkState link{true, {}};
  RecordingSender sender;
  testing::FakeInputs platform;
};

// The datagram is the address, the type tag and the title, each NUL-closed
// and padded to four bytes, and nothing else.
TEST(TitleDatagram, OscStringsPaddedToFourBytes) {
  EXPECT_EQ(actions::title_datagram("abc"), "/mixlane/song\0\0\0,s\0\0abc\0"s);
  EXPECT_EQ(actions::title_datagram("abc").size(), 24u);
  const std::string head = "/mixlane/song\0\0\0,s\0\0"s;
  EXPECT_EQ(actions::title_datagram("abcd"), head + "abcd\0\0\0\0"s);
  EXPECT_EQ(actions::title_datagram("abcde"), head + "abcde\0\0\0"s);
  EXPECT_EQ(actions::title_datagram("\xc3\xa9"), head + "\xc3\xa9\0\0"s);
}

// Switched off, or without a sender, nothing is checked, sent or recorded,
// even for a title far too long to send.
TEST_F(TitleLink, OffOrWithoutSenderSendsNothing) {
  const auto long_title = event("e-1", std::string(200, 'x'));
  live::TitleLinkState off;
  EXPECT_EQ(actions::send_title_link(off, &sender, long_title), std::nullopt);
  EXPECT_EQ(actions::send_title_link(link, nullptr, long_title), std::nullopt);
  EXPECT_TRUE(sender.sent.empty());
  EXPECT_TRUE(off.delivered.empty());
  EXPECT_TRUE(link.delivered.empty());
}

// An event goes out once; handed over again it is passed by quietly.
TEST_F(TitleLink, SameEventIsSentOnce) {
  EXPECT_EQ(actions::send_title_link(link, &sender, event("e-1", "abc")), std::nullopt);
  EXPECT_EQ(actions::send_title_link(link, &sender, event("e-1", "abc")), std::nullopt);
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0], actions::title_datagram("abc"));
  EXPECT_EQ(link.delivered, (std::set<std::string, std::less<>>{"e-1"}));
}

// Invalid events are refused before anything goes out and leave no trace,
// so a valid event after them is sent; the title limit counts characters.
TEST_F(TitleLink, InvalidEventsAreRefused) {
  const live::SelectionEvent invalid[] = {
      event("", "abc"),
      event("e-1", ""),
      event("e-1", repeat(testing::e_acute, 81)),
      event("e-1", "een\nregel"),
      event("e-1", "tab\there"),
      event("e-1", "del\x7f"),
      event("e-1", "c1 \xc2\x85"),
      event("e-1", "\xff broken"),
  };
  for (const auto& e : invalid) {
    EXPECT_EQ(actions::send_title_link(link, &sender, e), std::optional<std::string>("Ongeldig nummerbericht"))
        << e.title;
  }
  EXPECT_TRUE(sender.sent.empty());
  EXPECT_TRUE(link.delivered.empty());

  const std::string longest = repeat(testing::e_acute, 80);
  EXPECT_EQ(actions::send_title_link(link, &sender, event("e-1", longest)), std::nullopt);
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0], actions::title_datagram(longest));
  EXPECT_TRUE(link.delivered.contains("e-1"));
}

// A sender failure is the warning, and the event does not count as delivered.
TEST_F(TitleLink, FailedSendIsNotRecorded) {
  sender.failure = "Lokale Mixlane-koppeling kon niet versturen";
  EXPECT_EQ(actions::send_title_link(link, &sender, event("e-1", "abc")), sender.failure);
  EXPECT_EQ(sender.sent.size(), 1u);
  EXPECT_TRUE(link.delivered.empty());
}

// Each snapshot is an event of its own ("snapshot:" and a new UUID), so two
// snapshots of the same song both go out.
TEST_F(TitleLink, EverySnapshotIsSent) {
  const records::Song song = testing::song(1, "Alpha");
  EXPECT_EQ(actions::send_title_snapshot(link, &sender, platform, song), std::nullopt);
  EXPECT_EQ(actions::send_title_snapshot(link, &sender, platform, song), std::nullopt);
  ASSERT_EQ(sender.sent.size(), 2u);
  EXPECT_EQ(sender.sent[1], actions::title_datagram("Alpha"));
  ASSERT_EQ(link.delivered.size(), 2u);
  for (const auto& id : link.delivered) {
    ASSERT_TRUE(id.starts_with("snapshot:")) << id;
    EXPECT_TRUE(text::is_uuid_text(id.substr(9))) << id;
    EXPECT_EQ(id.size(), 9u + 36u) << id;
  }
}

// Through a song choice: the sent event is the one the show remembers, and
// a failing link turns into the reply's warning without failing the choice.
TEST(TitleLinkSelection, WarningBecomesPartOfTheReply) {
  testing::LiveFixture show;
  show.put(testing::song(1, "Alpha"));
  show.put(testing::song(2, "Bravo"));
  show.live.title_link.enabled = true;

  auto first = show.run("song/select", {{"id", testing::song_id(1)}});
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_EQ(testing::warning_of(*first), nullptr);
  ASSERT_EQ(show.live.events.size(), 1u);
  EXPECT_TRUE(show.live.title_link.delivered.contains(show.live.events[0].event_id));
  EXPECT_EQ(show.sender.sent, std::vector<std::string>{actions::title_datagram("Alpha")});

  show.sender.failure = "Lokale Mixlane-koppeling kon niet versturen";
  auto second = show.run("song/select", {{"id", testing::song_id(2)}});
  ASSERT_TRUE(second.ok()) << second.error().message;
  EXPECT_EQ(testing::warning_of(*second), "Lokale Mixlane-koppeling kon niet versturen");
  EXPECT_EQ(show.document.current, testing::song_id(2));
  ASSERT_EQ(show.live.events.size(), 2u);
  EXPECT_FALSE(show.live.title_link.delivered.contains(show.live.events[1].event_id));
}

}  // namespace
}  // namespace core
