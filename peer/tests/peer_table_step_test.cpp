#include "peer/live/peer_table_step.hpp"

#include <gtest/gtest.h>

#include <string>

#include "peer/session/session_hub.hpp"
#include "peer/tests/live_seam.hpp"
#include "peer/tests/memory_duplex.hpp"

namespace peer {
namespace {

using core::testing::song;
using core::testing::song_id;
using test::Device;

const std::string a_id = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
const std::string b_id = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";
const std::string session_1 = "3e1b9c4f-6d40-4b5e-8c33-000000000001";
const std::string session_2 = "3e1b9c4f-6d40-4b5e-8c33-000000000002";

core::Result<void> session(Device& dialer, Device& answerer) {
  test::FakeClock clock;
  auto duplex = test::open_duplex(*parse_band_key(test::key_text), *parse_band_key(test::key_text), clock);
  SessionHub d(dialer.context(true, 17001), std::span(session_steps).first(3));
  SessionHub a(answerer.context(false, 17002), std::span(session_steps).first(3));
  const auto outcome = test::run_pair(d, a, *duplex, clock);
  return outcome.answerer;
}

// A follower takes the leader's song choice over in the session: the
// leader's Hello carries its position, the follower's library moves to it.
TEST(PeerTable, FollowerTakesTheLeadersSong) {
  Device leader(a_id), follower(b_id);
  for (Device* d : {&leader, &follower})
    for (int i : {1, 2}) d->library.items.put(song(i, "Nummer " + std::to_string(i)));
  follower.library.items.document.store = leader.library.items.document.store;
  leader.peer.shared->band.lock()->settings.publish = true;
  follower.peer.shared->band.lock()->settings.follow = a_id;
  ASSERT_TRUE(leader.library.items.run("song/select", {{"id", song_id(2)}}).ok());

  const auto result = session(leader, follower);
  ASSERT_TRUE(result.ok()) << result.error().message;
  EXPECT_EQ(follower.library.items.document.current, song_id(2));
  auto band = follower.peer.shared->band.lock();
  const PeerEntry& entry = band->peers[a_id];
  EXPECT_TRUE(entry.publish);
  EXPECT_TRUE(entry.error.empty());
  EXPECT_TRUE(entry.position);
  EXPECT_EQ(entry.address, (SocketAddress{{127, 0, 0, 1}, 17001}));
}

Hello hello(std::optional<core::show::StampedPosition> position) {
  return Hello{1, a_id, "Drums", 17001, std::string(64, '0'), std::move(position)};
}
core::show::StampedPosition at(std::string session, std::uint64_t sequence) {
  return core::show::StampedPosition{std::move(session), sequence, {}};
}

// Which positions of the followed device are taken: a new session retires
// the old one, a lower sequence or a retired session is refused, the same
// sequence again only after 8 s of silence; an unordered one ends the
// session with nothing written.
TEST(PeerTable, PositionsOfTheFollowedDevice) {
  struct Case {
    const char* what;
    std::optional<core::show::StampedPosition> kept;
    std::vector<std::string> retired;
    std::chrono::seconds heard_ago;
    core::show::StampedPosition sent;
    const char* failure;
    bool taken;
  } cases[] = {
      {"nothing kept", {}, {}, std::chrono::seconds(1), at(session_1, 3), nullptr, true},
      {"a higher sequence", at(session_1, 3), {}, std::chrono::seconds(1), at(session_1, 4), nullptr, true},
      {"a lower sequence", at(session_1, 3), {}, std::chrono::seconds(1), at(session_1, 2), nullptr, false},
      {"the same sequence soon after", at(session_1, 3), {}, std::chrono::seconds(2), at(session_1, 3), nullptr, false},
      {"the same sequence after 8 s", at(session_1, 3), {}, std::chrono::seconds(8), at(session_1, 3), nullptr, true},
      {"a new session", at(session_1, 3), {}, std::chrono::seconds(1), at(session_2, 1), nullptr, true},
      {"a retired session", at(session_2, 1), {session_1}, std::chrono::seconds(1), at(session_1, 9), nullptr, false},
      {"sequence 0",
       {},
       {},
       std::chrono::seconds(1),
       at(session_1, 0),
       "Leiderbericht heeft geen geldige volgorde",
       false},
      {"a session that is no UUID",
       {},
       {},
       std::chrono::seconds(1),
       at("sessie", 1),
       "Leiderbericht heeft geen geldige volgorde",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Device d(b_id);
    {
      auto band = d.peer.shared->band.lock();
      band->settings.follow = a_id;
      PeerEntry& entry = band->peers[a_id];
      entry.id = a_id;
      entry.position = c.kept;
      entry.last_heard = Clock::now() - c.heard_ago;
      for (const auto& s : c.retired) entry.retired_sessions[s] = Clock::now();
    }
    const auto result = record_peer(d.context(false), hello(c.sent));
    EXPECT_EQ(result.ok() ? std::optional<std::string>() : result.error().message,
              c.failure ? std::optional<std::string>(c.failure) : std::nullopt);
    auto band = d.peer.shared->band.lock();
    const PeerEntry& entry = band->peers[a_id];
    // The empty show position of these cases is this library's own, so
    // following it succeeds and the entry keeps what it took.
    EXPECT_EQ(entry.position, c.taken ? std::optional(c.sent) : c.kept);
    EXPECT_EQ(entry.name, c.failure ? "" : "Drums");
  }
}

// A followed device that shares no position is named in its entry's error;
// a 17th device is not recorded, a known one is still refreshed.
TEST(PeerTable, NotSharedAndFullTable) {
  Device d(b_id);
  d.peer.shared->band.lock()->settings.follow = a_id;
  ASSERT_TRUE(record_peer(d.context(false), hello(std::nullopt)).ok());
  EXPECT_EQ(d.peer.shared->band.lock()->peers[a_id].error, "Dit apparaat deelt zijn nummerkeuze niet");

  Device full(b_id);
  {
    auto band = full.peer.shared->band.lock();
    for (int i = 0; i < 16; ++i) band->peers["p" + std::to_string(i)].id = "p" + std::to_string(i);
    band->error = "Poort bezet";
  }
  ASSERT_TRUE(record_peer(full.context(false), hello(std::nullopt)).ok());
  auto band = full.peer.shared->band.lock();
  EXPECT_EQ(band->peers.size(), 16u);
  EXPECT_EQ(band->peers.count(a_id), 0u);
  EXPECT_TRUE(band->error.empty());
}

}  // namespace
}  // namespace peer
