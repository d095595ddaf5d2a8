#include "peer/actions/band_join.hpp"

#include <filesystem>

#include <gtest/gtest.h>

#include "peer/base/messages.hpp"
#include "peer/requests.hpp"
#include "peer/tests/peer_fixture.hpp"

namespace peer {
namespace {

using test::PeerFixture;

const std::string code = std::string(band_code_prefix) + test::key_text;
const std::string braced_other = "{1C9F7A2D-4B2E-4F3C-8A11-BBCCDDEEFF00}";
const std::string other_key = "ffeeddccbbaa99887766554433221100ffeeddccbbaa99887766554433221100";

Config live_settings(PeerFixture& f) { return f.shared->band.lock()->settings; }

Config coupled(std::optional<Ownership> owner = std::nullopt) {
  Config s;
  s.name = "Bas";
  s.key = test::key_text;
  s.enabled = true;
  s.auto_follow = true;
  s.cue_protocol = 1;
  s.cue_owner = std::move(owner);
  return s;
}

BandState with(Config settings, bool damaged = false) {
  BandState state;
  state.settings = std::move(settings);
  state.settings_damaged = damaged;
  return state;
}

// A device without a band joins in two passes: coupled through `peer/join`
// (the code taken with the spaces around it, a nameless device as "Mijn
// apparaat"), then the leader recorded as the MIDI root, the output
// switched off first. The leader's braced, upper-case id is kept in its one
// spelling, so that the band's byte-wise comparisons still match it.
TEST(BandJoin, JoinsThenRecordsTheRoot) {
  PeerFixture f;
  int stops = 0;
  ASSERT_TRUE(set_hook<OutputStopHook>(f.shared->output_stop_hook, [&]() -> core::Result<void> {
    ++stops;
    return core::ok();
  }));
  ASSERT_TRUE(join_band(*f.shared, "  " + code + "\n", braced_other));
  const Config s = live_settings(f);
  EXPECT_EQ(s.key, test::key_text);
  EXPECT_EQ(s.name, messages::my_device);
  EXPECT_EQ(s.follow, test::other_device);
  EXPECT_FALSE(s.auto_follow || s.publish || s.leadership);
  EXPECT_EQ(s.cue_owner, (Ownership{test::other_device, {}, false}));
  EXPECT_EQ(stops, 1);
  ASSERT_TRUE(f.library->binding);
  EXPECT_EQ(f.library->binding->ownership, *s.cue_owner);

  // Once more with the same code: both passes find everything in place.
  ASSERT_TRUE(join_band(*f.shared, code, test::other_device));
  EXPECT_EQ(live_settings(f), s);
  EXPECT_EQ(stops, 1);
}

// This device as the leader: it follows nobody and does not look for a
// leader; it becomes the root only for a link from before bindings were
// kept (or with a binding in the library).
TEST(BandJoin, LeaderIsThisDevice) {
  for (const bool legacy : {false, true}) {
    PeerFixture f;
    f.library->facts.name = "Drums";
    f.shared =
        std::make_unique<PeerShared>(f.path(), f.library, f.inputs, BandState{}, SocketAddress{}, std::nullopt, legacy);
    ASSERT_TRUE(join_band(*f.shared, code, test::device)) << legacy;
    const Config s = live_settings(f);
    EXPECT_EQ(s.name, "Drums");
    EXPECT_FALSE(s.follow || s.auto_follow) << legacy;
    EXPECT_EQ(s.cue_owner, legacy ? std::optional<Ownership>(Ownership{test::device, {}, false}) : std::nullopt)
        << legacy;
  }
}

// Devices that are set up, or whose settings need care, are left alone and
// the answer is success; refusals come before anything changes.
TEST(BandJoin, LeavesSetUpDevicesAlone) {
  Config blocked;
  blocked.bootstrap_blocked = true;
  Config elsewhere = coupled();
  elsewhere.key = other_key;
  struct Case {
    const char* label;
    BandState state;
    std::string code;
    std::string leader;
    std::string_view message;  // empty: success without change
  };
  std::vector<Case> cases;
  cases.push_back({"damaged, even with a wrong code", with(coupled(), true), "rommel", test::other_device, ""});
  cases.push_back({"bootstrap blocked", with(blocked), code, test::other_device, ""});
  cases.push_back({"another band", with(elsewhere), code, test::other_device, ""});
  cases.push_back(
      {"role already recorded", with(coupled(Ownership{test::device, {}, false})), code, test::other_device, ""});
  cases.push_back({"leader no UUID", with(Config{}), code, "drums", messages::leader_invalid});
  cases.push_back({"prefix in capitals", with(Config{}), "DIVADI-PEER-1:" + test::key_text, test::other_device,
                   messages::band_code_invalid});
  cases.push_back({"short code", with(Config{}), "divadi-peer-", test::other_device, messages::band_code_invalid});
  cases.push_back({"bad key", with(Config{}), std::string(band_code_prefix) + std::string(64, '0'), test::other_device,
                   messages::band_key_invalid});
  for (auto& c : cases) {
    const Config before = c.state.settings;
    PeerFixture f(std::move(c.state));
    const auto answer = join_band(*f.shared, c.code, c.leader);
    EXPECT_EQ(answer ? "" : answer.error().message, c.message) << c.label;
    EXPECT_EQ(live_settings(f), before) << c.label;
    EXPECT_FALSE(std::filesystem::exists(f.path())) << c.label;
    EXPECT_EQ(f.library->sets, 0) << c.label;
  }
}

// The messages of the output, the join and the save pass on; an output that
// cannot be switched off keeps the root from being stored.
TEST(BandJoin, PassesMessagesOn) {
  {
    PeerFixture f(with(coupled()));
    ASSERT_TRUE(set_hook<OutputStopHook>(f.shared->output_stop_hook,
                                         []() -> core::Result<void> { return core::fail("Uitvoer weigert"); }));
    const auto answer = join_band(*f.shared, code, test::other_device);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, "Uitvoer weigert");
    EXPECT_EQ(live_settings(f), coupled());
    EXPECT_FALSE(std::filesystem::exists(f.path()));
  }
  {
    PeerFixture f;
    f.library->facts.name = std::string(41, 'x');
    const auto answer = join_band(*f.shared, code, test::other_device);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().message, messages::check_name_seeds_follow);
    EXPECT_EQ(live_settings(f), Config{});
  }
}

}  // namespace
}  // namespace peer
