// What a LAN browser that leads or follows asks of the peer side: the
// position it shows, the still-leader check, show mode and its mode change.

#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/following/leader_clock.hpp"
#include "peer/actions/network_actions.hpp"
#include "peer/actions/show_mode.hpp"
#include "peer/leader_queries.hpp"
#include "peer/tests/live_seam.hpp"

namespace peer {
namespace {

using core::following::Leader;
using core::json::Value;
using core::testing::set_id;
using core::testing::song_id;

// Both ids are well-formed UUIDs, because set_mode turns down a browser id that is not.
const std::string browser = "9d3f2a1b-6c4e-4f5a-8b7c-0d1e2f3a4b5c";
const std::string other_browser = "7a6b5c4d-3e2f-4a1b-9c8d-7e6f5a4b3c2d";

// In order: version, leading device, time in milliseconds, counter, and the browser chosen. The
// counter is 3 so that a test can lower it to 2 or 1 and get an older stamp that is otherwise
// equal.
Leader browser_stamp() { return {1, test::device, 1'700'000'000'000, 3, browser}; }

// A device with a real live library, its id `test::device`, holding songs
// 1 to 3 and set list 1 of songs 3 and 1.
struct Browsing {
  std::shared_ptr<test::LiveSeam> library = std::make_shared<test::LiveSeam>();
  test::FixedInputs inputs;
  std::filesystem::path folder =
      std::filesystem::path(::testing::TempDir()) / ("browsing-" + std::to_string(::getpid()));
  // Declared last and so destroyed first, while the library and inputs it was built from still
  // exist.
  std::unique_ptr<PeerShared> shared;

  explicit Browsing(Config settings) {
    // The path depends only on the process id, so all fixtures of one run share the folder.
    // Building a second fixture removes whatever an earlier one saved there; a test must not count
    // on those files afterwards.
    std::filesystem::remove_all(folder);
    // The same id as the leader in browser_stamp, which is what makes leading() describe this
    // device as the leader.
    library->items.document.actor = test::device;
    for (int i = 1; i <= 3; ++i) library->items.put(core::testing::song(i, "Lied " + std::to_string(i)));
    library->items.put(core::testing::setlist(set_id(1), {song_id(3), song_id(1)}));
    library->items.with_live(
        [this](core::live::LiveLibrary& live) { core::following::start_show_time(live, library->platform); });
    BandState band;
    band.settings = std::move(settings);
    shared = std::make_unique<PeerShared>((folder / "peer.json").string(), library, inputs, std::move(band));
  }

  // Puts a peer in the table as if it was heard `ago` before now, so no test has to wait. The
  // whole entry is replaced: a second call for the same device keeps nothing of the first, which
  // is how a position or publish flag is taken away again.
  void heard(const std::string& device, bool publish, Clock::duration ago, bool with_position = true) {
    PeerEntry entry;
    entry.id = device;
    entry.publish = publish;
    entry.last_heard = Clock::now() - ago;
    if (with_position) entry.position = core::show::StampedPosition{"their-session", 4, {song_id(2), {}, {}}};
    shared->band.lock()->peers[device] = entry;
  }
  // Keeps two outcomes apart: an error fails the test, while an empty optional is a valid answer
  // meaning there is no position to show.
  std::optional<FollowedPosition> position() {
    auto answer = followed_position(*shared, Clock::now());
    EXPECT_TRUE(answer.ok());
    return answer ? *answer : std::nullopt;
  }
};

Config leading() {
  Config s;
  s.name = "Toetsen";
  s.key = test::key_text;
  s.enabled = true;
  s.publish = true;
  s.cue_protocol = 1;
  s.leadership = browser_stamp();
  return s;
}

// The config is taken by value and the default is built anew for each call, so a change made for
// one row can't reach another. Rows state just their difference from a leading device.
Config with(std::function<void(Config&)> change, Config s = leading()) {
  change(s);
  return s;
}

// The position a browser shows, by band mode.
TEST(FollowedPosition, ByMode) {
  using namespace std::chrono_literals;
  {
    // An empty config has no band key, and the device then shows its own position. With a key but
    // the link switched off, as in the next check, there is none.
    Browsing alone(with([](Config& s) { s = Config{}; }));
    const auto own = alone.position();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->device, test::device);
  }
  EXPECT_FALSE(Browsing(with([](Config& s) { s.enabled = false; })).position());
  EXPECT_EQ(Browsing(leading()).position()->device, test::device);

  // "Zelf bedienen" in a band with another leader's stamp: that leader's,
  // while it is live, publishes and has a position.
  Browsing self(with([](Config& s) {
    s.publish = false;
    s.leadership->leader = test::other_device;
  }));
  // A peer heard 7.9 seconds ago still counts and one heard 8 seconds ago doesn't. The time that
  // passes before the query adds to the age, so the first value leaves 100 ms for the test to run
  // and the second needs no margin.
  self.heard(test::other_device, true, 7900ms);
  ASSERT_TRUE(self.position());
  EXPECT_EQ(*self.position(), (FollowedPosition{test::other_device, {"their-session", 4, {song_id(2), {}, {}}}}));
  self.heard(test::other_device, true, 8000ms);
  EXPECT_FALSE(self.position());
  self.heard(test::other_device, false, 1s);
  EXPECT_FALSE(self.position());
  self.heard(test::other_device, true, 1s, false);
  EXPECT_FALSE(self.position());

  // The stored stamp still names this device here, so the answer shows that the followed device
  // goes before the stamp.
  Browsing following(with([](Config& s) {
    s.publish = false;
    s.follow = test::other_device;
  }));
  following.heard(test::other_device, true, 1s);
  EXPECT_EQ(following.position()->device, test::other_device);
  EXPECT_FALSE(Browsing(with([](Config& s) {
                 s.publish = false;
                 s.leadership.reset();
               })).position());
}

// Only the exact stored stamp, for the browser it names, on a leading
// device passes.
TEST(StillLeader, Refusals) {
  const auto stale = std::string(messages::leadership_taken);
  struct Case {
    const char* label;
    Config settings;
    std::string choice;
    std::optional<Leader> presented;
  };
  Leader older = browser_stamp();
  older.counter = 2;
  // All rows must give the same message. The last one presents exactly the stamp that is stored,
  // so it is refused because its leader is another device and not because the stamps differ.
  const Case cases[] = {
      {"older counter", leading(), browser, older},
      {"no stamp presented", leading(), browser, std::nullopt},
      {"another browser", leading(), other_browser, browser_stamp()},
      {"not publishing", with([](Config& s) { s.publish = false; }), browser, browser_stamp()},
      {"link off", with([](Config& s) { s.enabled = false; }), browser, browser_stamp()},
      {"no stored stamp", with([](Config& s) { s.leadership.reset(); }), browser, browser_stamp()},
      {"another leader", with([](Config& s) { s.leadership->leader = test::other_device; }), browser,
       with([](Config& s) { s.leadership->leader = test::other_device; }).leadership},
  };
  for (const auto& c : cases) {
    Browsing f(c.settings);
    const auto answer = ensure_still_leader(*f.shared, c.choice, c.presented);
    ASSERT_FALSE(answer) << c.label;
    EXPECT_EQ(answer.error().message, stale) << c.label;
  }
  // Browser and stamp are the right ones, as in the passing check below; the damaged flag alone
  // makes the difference.
  Browsing damaged(leading());
  damaged.shared->band.lock()->settings_damaged = true;
  EXPECT_FALSE(ensure_still_leader(*damaged.shared, browser, browser_stamp()));
  Browsing f(leading());
  EXPECT_TRUE(ensure_still_leader(*f.shared, browser, browser_stamp()));
}

// The assistant's song choice for the mixer app runs only while this
// device leads under the presented stamp, and then exactly once.
TEST(SelectAsLeader, RunsOnlyWhileLeading) {
  const std::string lost(messages::no_longer_leading);
  Leader older = browser_stamp();
  older.counter = 2;
  struct Case {
    const char* label;
    Config settings;
    Leader presented;
  };
  // The two following rows leave publish on and present the stored stamp, so following a device,
  // by choice or automatically, is enough to be refused.
  const Case cases[] = {
      {"older stamp", leading(), older},
      {"follows a device", with([](Config& s) { s.follow = test::other_device; }), browser_stamp()},
      {"automatic following", with([](Config& s) { s.auto_follow = true; }), browser_stamp()},
      {"no band", with([](Config& s) { s.key.reset(); }), browser_stamp()},
      {"not publishing", with([](Config& s) { s.publish = false; }), browser_stamp()},
      {"another leader", with([](Config& s) { s.leadership->leader = test::other_device; }),
       *with([](Config& s) { s.leadership->leader = test::other_device; }).leadership},
  };
  int runs = 0;
  // The comma raises the counter before the value is returned. All refusals below share this one
  // counter, so a single check for 0 covers them, and the final success must bring it to 1.
  const auto select = [&runs]() -> core::Result<Value> { return ++runs, Value("chosen"); };
  for (const auto& c : cases) {
    Browsing f(c.settings);
    const auto answer = select_as_leader(*f.shared, c.presented, select);
    ASSERT_FALSE(answer) << c.label;
    EXPECT_EQ(answer.error().message, lost) << c.label;
  }
  Browsing asleep(leading());
  // Sets the flag directly; set_sleeping would also start a new band link.
  asleep.shared->sleeping = true;
  EXPECT_EQ(select_as_leader(*asleep.shared, browser_stamp(), select).error().message, lost);
  Browsing damaged(leading());
  damaged.shared->band.lock()->settings_damaged = true;
  EXPECT_EQ(select_as_leader(*damaged.shared, browser_stamp(), select).error().message, lost);
  EXPECT_EQ(runs, 0);
  Browsing f(leading());
  EXPECT_EQ(*select_as_leader(*f.shared, browser_stamp(), select), Value("chosen"));
  EXPECT_EQ(runs, 1);
}

// Show mode takes the position over and stamps it; repeating it keeps the
// sequence, a new one raises it. Refusals change nothing.
TEST(ShowMode, TakesPosition) {
  Browsing f(leading());
  // Set list 1 holds song 3 and then song 1, so index 0 goes with song 3 here and index 1 with
  // song 1 in the move below.
  const core::show::ShowPosition first{song_id(3), set_id(1), 0};
  const auto answer = show_mode(*f.shared, browser, browser_stamp(), first);
  ASSERT_TRUE(answer) << answer.error().message;
  EXPECT_EQ((*answer)["leadership"], core::following::leader_to_value(browser_stamp()));
  // The outer "position" is the stamped one, which holds the sequence next to the position itself.
  EXPECT_EQ((*answer)["position"]["position"], core::show::show_position_to_value(first));
  EXPECT_TRUE(f.shared->changed.load());
  const auto sequence = (*answer)["position"]["sequence"];
  EXPECT_EQ((*show_mode(*f.shared, browser, browser_stamp(), first))["position"]["sequence"], sequence);
  const auto moved = show_mode(*f.shared, browser, browser_stamp(), {song_id(1), set_id(1), 1});
  // Compared with the first answer and not with a fixed number, because the test doesn't set where
  // the sequence starts.
  EXPECT_EQ((*moved)["position"]["sequence"].get<std::uint64_t>(), sequence.get<std::uint64_t>() + 1);
  EXPECT_EQ(f.library->items.document.current, song_id(1));
}

TEST(ShowMode, Refusals) {
  const auto stamp = [](std::function<void(Leader&)> change) {
    Leader l = browser_stamp();
    change(l);
    return l;
  };
  const Leader invalid[] = {
      stamp([](Leader& l) { l.version = 2; }),
      stamp([](Leader& l) { l.milliseconds = 0; }),
      stamp([](Leader& l) { l.milliseconds = 9'007'199'254'740'992; }),
      stamp([](Leader& l) { l.leader = "kast"; }),
  };
  for (const auto& l : invalid) {
    // The stored stamp equals the presented one, so a mismatch can't be the reason. The stamp led
    // by "kast" names another leader too, yet gets the invalid message: validity is checked before
    // leadership.
    Browsing f(with([&](Config& s) { s.leadership = l; }));
    const auto answer = show_mode(*f.shared, browser, l, {song_id(1), {}, {}});
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, messages::leadership_invalid);
  }
  Browsing f(leading());
  const auto stale = show_mode(*f.shared, other_browser, browser_stamp(), {song_id(1), {}, {}});
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error().message, messages::leadership_taken);
  // The library holds songs 1 to 3. Stamp and browser are right, so the unknown song is what gets
  // refused, and the checks below cover this refusal and the stale one together.
  const auto missing = show_mode(*f.shared, browser, browser_stamp(), {song_id(9), {}, {}});
  ASSERT_FALSE(missing);
  EXPECT_FALSE(f.shared->changed.load());
  EXPECT_FALSE(f.library->items.document.current);
}

// A browser's mode change: its id must be a UUID, "self" changes nothing
// (even without a band key), "follow" needs the current stamp, "lead" makes
// the browser the stamp's choice.
TEST(BrowserMode, Change) {
  Browsing unlinked(with([](Config& s) { s = Config{}; }));
  EXPECT_EQ(set_mode(*unlinked.shared, "kast", "self", std::nullopt).error().message, messages::web_device_invalid);
  // Mode names are case-sensitive.
  EXPECT_EQ(set_mode(*unlinked.shared, browser, "Self", std::nullopt).error().message, messages::choose_a_mode);
  EXPECT_TRUE(set_mode(*unlinked.shared, browser, "self", std::nullopt));
  EXPECT_EQ(set_mode(*unlinked.shared, browser, "lead", std::nullopt).error().message, messages::link_with_band_first);

  Browsing f(leading());
  Leader older = browser_stamp();
  older.counter = 1;
  EXPECT_EQ(set_mode(*f.shared, browser, "follow", older).error().message, messages::leadership_taken);
  EXPECT_TRUE(f.shared->band.lock()->settings.publish);

  // Taking the lead needs no stamp, even though another browser holds the stored one.
  ASSERT_TRUE(set_mode(*f.shared, other_browser, "lead", std::nullopt));
  // Read again after the change, because "follow" is accepted only with the stamp that "lead" has
  // just stored.
  const auto stamp = *f.shared->band.lock()->settings.leadership;
  EXPECT_EQ(stamp.choice, other_browser);
  EXPECT_EQ(stamp.leader, test::device);
  ASSERT_TRUE(set_mode(*f.shared, other_browser, "follow", stamp));
  // Following this way names no fixed device: automatic following goes on and `follow` stays
  // empty.
  const auto after = f.shared->band.lock()->settings;
  EXPECT_FALSE(after.publish);
  EXPECT_TRUE(after.auto_follow);
  EXPECT_FALSE(after.follow);
}

}  // namespace
}  // namespace peer
