/*
 * Tests how the current song is announced over UDP, from reading the ports to the running thread.
 * The fixture builds a small library and hands shared objects to the code under test, so a test
 * can change the library or the followed leader and then read the published status. Single cycles
 * are called directly with a clock the test sets, and local UDP peers receive what is sent. The
 * last test runs the same link on a real thread and checks sleeping and stopping.
 */
#include "output/titles/title_thread.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>

#include "core/json/reader.hpp"
#include "core/records/setlist.hpp"
#include "platform/threads/owned_thread.hpp"
#include "output/tests/service_fakes.hpp"
#include "output/tests/udp_peer.hpp"

namespace output::recorder_song {
namespace {

using core::json::Value;
using core::testing::song_id;

// Port variables are read only in headless test mode, as plain decimal
// numbers with at most one plus sign.
TEST(TitlePorts, HeadlessValues) {
  // Text that is refused gives 0, the same result as a plain 0; 65535 is the highest value that
  // fits, so 65536 is refused too.
  const std::pair<const char*, std::uint16_t> cases[] = {
      {"17767", 17767}, {"+5000", 5000}, {"0", 0},   {"65535", 65535}, {"65536", 0}, {"-1", 0},
      {" 5000", 0},     {"50 00", 0},    {"++5", 0}, {"", 0},          {"5e3", 0},   {nullptr, 0},
  };
  for (const auto& [text, port] : cases) EXPECT_EQ(titles::headless_port(text), port) << (text ? text : "missing");
}

// In headless mode a missing variable gives port 0, while any value other than exactly 1 gives the
// fixed ports and ignores the 4000 that is still set. The environment belongs to the whole
// process, so the variables set here are removed at the end.
TEST(TitlePorts, OnlyExactlyOneMeansHeadless) {
  ::setenv("DIVADI_RECORDER_TITLE_PORT", "4000", 1);
  ::unsetenv("DIVADI_LOCAL_TITLE_PORT");
  ::unsetenv("DIVADI_RECORDER_SAMPLE_PORT");
  ::setenv("DIVADI_SHOW_HEADLESS", "1", 1);
  const auto headless = titles::title_ports_from_environment();
  EXPECT_EQ(headless.local_title, 0);
  EXPECT_EQ(headless.recorder_title, 4000);
  EXPECT_EQ(headless.recorder_sample, 0);
  for (const char* value : {"true", "11"}) {
    ::setenv("DIVADI_SHOW_HEADLESS", value, 1);
    const auto ports = titles::title_ports_from_environment();
    EXPECT_EQ(ports.local_title, 17767) << value;
    EXPECT_EQ(ports.recorder_title, 17768) << value;
    EXPECT_EQ(ports.recorder_sample, 17776) << value;
  }
  ::unsetenv("DIVADI_SHOW_HEADLESS");
  ::unsetenv("DIVADI_RECORDER_TITLE_PORT");
}

// Without seconds the song has no known duration, which the recorder's title record reports as 0.
core::records::Song timed(int i, const std::string& title, std::optional<std::uint16_t> seconds) {
  auto song = core::testing::song(i, title);
  song.duration_seconds = seconds;
  return song;
}

// Holds three songs and a set list of only the first and third, so the second serves as the
// current song that is not in the list.
class TitleThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& show = library_->show;
    show.put(timed(1, "Een", 200));
    show.put(timed(2, "Twee", std::nullopt));
    show.put(timed(3, "Drie", 90));
    core::records::Setlist set;
    set.id = "5e7a11c0-0000-4000-8000-000000000001";
    set.name = "Set";
    set.songs = {song_id(1), song_id(3)};
    show.put(std::string(core::records::setlist_key_prefix) + set.id, core::records::setlist_to_value(set));
    // These two values come back as session and event in the title record, so the expected records
    // below depend on them.
    show.live.recorder_session = "0f8fad5b-d9cb-469f-a165-70867728950e";
    show.live.selection_counter = 4;
    set_id_ = set.id;
  }
  // Selects the song and the set, then builds the announcement inside with_library. The callback
  // must return a result, so the announcement leaves through the captured variable and the empty
  // Value is only a filler.
  Announcement own(const std::string& current, bool in_set = true) {
    auto& d = library_->show.document;
    d.current = current;
    d.active_set = in_set ? std::optional<std::string>(set_id_) : std::nullopt;
    Announcement out;
    EXPECT_TRUE(library_->with_library([&](core::view::LibraryAccess& access) -> core::Result<Value> {
      out = own_announcement(access, 1'700'000'000);
      return Value();
    }));
    return out;
  }
  // The clock handed over reads now_, so time moves only when a test changes it. It captures the
  // fixture, which therefore has to outlive every user of the parts.
  TitleThreadParts parts(const titles::TitlePorts& ports) {
    return {flags_, library_, peer_, status_, activity_, ports, &library_->platform, [this] { return now_; }};
  }

  std::shared_ptr<testing::TestLibrary> library_ = std::make_shared<testing::TestLibrary>();
  std::shared_ptr<testing::TestPeer> peer_ = std::make_shared<testing::TestPeer>();
  std::shared_ptr<OutputFlags> flags_ = std::make_shared<OutputFlags>();
  std::shared_ptr<TitleStatus> status_ = std::make_shared<TitleStatus>(starting_status());
  std::shared_ptr<ActivityWatch> activity_ = std::make_shared<ActivityWatch>();
  Clock::time_point now_{};
  std::string set_id_;
};

// The own song's records: its place in the current list (1 when it is not
// there), the next song round the list, and the title record with this
// library's recorder session and selection count.
TEST_F(TitleThreadTest, OwnAnnouncement) {
  // Song 3 is second of the two in the set, so its index is 2 and the next title wraps round to
  // the first, Een.
  const auto last = own(song_id(3));
  ASSERT_EQ(last.title, "Drie");
  EXPECT_EQ(last.display["next_title"], "Een");
  EXPECT_EQ(*last.recorder, (Value{{"duration", 90},
                                   {"event", 4},
                                   {"index", 2},
                                   {"protocol", "divadi-recorder-1"},
                                   {"session", "0f8fad5b-d9cb-469f-a165-70867728950e"},
                                   {"title", "Drie"}}));
  const auto outside = own(song_id(2));
  EXPECT_EQ((*outside.recorder)["index"], 1);
  EXPECT_EQ((*outside.recorder)["duration"], 0);
  EXPECT_EQ(outside.display["next_title"], "");
  // Without a set list every song by title: Drie, Een, Twee.
  EXPECT_EQ(own(song_id(1), false).display["next_title"], "Twee");
  // With no current song there is nothing to announce, yet enabled stays true: it follows the
  // local_title_link setting, which is switched off below.
  const auto none = own("");
  EXPECT_FALSE(none.title);
  EXPECT_FALSE(none.recorder);
  EXPECT_TRUE(none.enabled);
  library_->show.document.local_title_link = false;
  EXPECT_FALSE(own(song_id(1)).enabled);
}

// One cycle reaches all three sibling destinations and publishes the
// link's status; a managed device that hears no leader announces nothing.
TEST_F(TitleThreadTest, CycleAnnouncesOwnOrNothing) {
  testing::UdpPeer mixer, recorder, samples;
  TitleSenders senders({mixer.port(), recorder.port(), samples.port()});
  const auto p = parts({mixer.port(), recorder.port(), samples.port()});
  library_->show.document.current = song_id(1);
  peer_->choose_source(Value{{"route", "usb"}});
  ASSERT_TRUE(title_cycle(senders, p));
  EXPECT_TRUE(mixer.next().has_value());
  const auto title = recorder.next();
  ASSERT_TRUE(title);
  EXPECT_NE(title->find(R"("title":"Een")"), std::string::npos);
  const auto source = samples.next();
  ASSERT_TRUE(source);
  EXPECT_NE(source->find(R"("action":"source")"), std::string::npos);
  EXPECT_EQ((*status_->lock())["state"], "waiting");

  // The device is now managed but has no leader position. Song 1 is still current in its own
  // library, so silence on all three ports shows that it does not fall back to its own song.
  peer_->follow({true, std::nullopt});
  peer_->choose_source(std::nullopt);
  // Moving the clock on keeps the second cycle from running at the same instant as the first.
  now_ += std::chrono::seconds(2);
  ASSERT_TRUE(title_cycle(senders, p));
  EXPECT_EQ(mixer.next(50), std::nullopt);
  EXPECT_EQ(recorder.next(50), std::nullopt);
  EXPECT_EQ(samples.next(50), std::nullopt);
  // Having nothing to announce also closes the mixer link's socket, not just its traffic.
  EXPECT_FALSE(senders.title.socket.has_value());
  EXPECT_EQ((*status_->lock())["state"], "no_song");
}

// A followed leader's position is announced with its own stamp.
TEST_F(TitleThreadTest, CycleAnnouncesTheLeadersSong) {
  testing::UdpPeer recorder;
  TitleSenders senders({0, recorder.port(), 0});
  library_->show.document.current = song_id(1);
  // The leader's song, session and count all differ from the library's own Een and 4, so each
  // field shows which source was used. The position carries only the song's id; the title Drie is
  // looked up in this library.
  core::show::StampedPosition leader{"leader-session", 9, {song_id(3), std::nullopt, std::nullopt}};
  peer_->follow({true, leader});
  ASSERT_TRUE(title_cycle(senders, parts({0, recorder.port(), 0})));
  const auto title = recorder.next();
  ASSERT_TRUE(title);
  // The JSON text starts at byte 24 and runs to the next zero byte. With that zero at byte 124,
  // the length is 124 - 24 = 100.
  const auto record = core::json::read(title->substr(24, title->find('\0', 24) - 24), 4096);
  ASSERT_TRUE(record.ok()) << *title;
  EXPECT_EQ((*record)["title"], "Drie");
  EXPECT_EQ((*record)["session"], "leader-session");
  EXPECT_EQ((*record)["event"], 9);
  EXPECT_EQ((*status_->lock())["state"], "test_disabled");
}

// The thread replaces the starting status, idles while the app sleeps
// (the mixer link closed, its status kept) and ends soon after `stop`.
TEST_F(TitleThreadTest, ThreadLifetime) {
  testing::UdpPeer mixer;
  library_->show.document.current = song_id(1);
  // The parts are copied into the lambda, so the thread holds its own shared pointers to the
  // library, flags and status.
  auto thread = platform::OwnedThread::start("test-title", [p = parts({mixer.port(), 0, 0})] { run_title_link(p); });
  ASSERT_TRUE(thread);
  EXPECT_TRUE(mixer.next(2000).has_value());
  // The status is published right after the cycle's datagrams.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while ((*status_->lock())["state"] == "starting" && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ((*status_->lock())["state"], "waiting");

  // The installed check refers to this local variable, so it must be taken out again before the
  // test returns.
  bool asleep = true;
  activity_->install([&] { return asleep; });
  // The pause gives the thread time to notice the sleep. The loop then discards datagrams that had
  // already arrived, so the 600 ms of silence checked next covers only the time asleep.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  while (mixer.next(0)) {
  }
  EXPECT_EQ(mixer.next(600), std::nullopt);
  EXPECT_EQ((*status_->lock())["state"], "waiting");

  flags_->stop.raise();
  thread->join_for(std::chrono::milliseconds(300));  // or the process ends
  // Removed only after the join, when the thread no longer asks whether the app sleeps.
  activity_->install(nullptr);
}

}  // namespace
}  // namespace output::recorder_song
