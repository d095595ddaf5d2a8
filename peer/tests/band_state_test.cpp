#include "peer/band_state.hpp"

#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "network/activity.hpp"
#include "peer/base/messages.hpp"
#include "peer/tests/peer_fixture.hpp"

namespace peer {
namespace {

// A session step is refused once its link is no longer the current one.
TEST(PeerBandState, SessionStepsOfAnOldLinkAreRefused) {
  struct Case {
    const char* name;
    void (*change)(PeerShared&);
    bool refused;
  };
  const Case cases[] = {
      {"current link", [](PeerShared&) {}, false},
      {"sleeping", [](PeerShared& s) { s.sleeping = true; }, true},
      {"app asleep", [](PeerShared&) { network::install_activity_record([] { return true; }); }, true},
      {"app awake", [](PeerShared&) { network::install_activity_record([] { return false; }); }, false},
      {"switched off", [](PeerShared& s) { s.band.lock()->settings.enabled = false; }, true},
      {"newer link", [](PeerShared& s) { ++s.band.lock()->link_generation; }, true},
      {"stopping", [](PeerShared& s) { s.stop = true; }, true},
  };
  for (const auto& c : cases) {
    BandState state;
    state.settings.key = test::key_text;
    state.settings.enabled = true;
    state.link_generation = 4;
    test::PeerFixture f(std::move(state));
    c.change(*f.shared);
    auto band = lock_band_state(*f.shared, 4);
    network::install_activity_record(nullptr);
    EXPECT_EQ(!band, c.refused) << c.name;
    if (!band) {
      EXPECT_EQ(band.error().message, messages::link_changed) << c.name;
    }
  }
}

// A holder that failed leaves the lock poisoned for good: every later taker
// is told to restart, and the lock is free again.
TEST(PeerBandState, PoisonedLockAsksForARestart) {
  test::PeerFixture f;
  std::thread failing([&] {
    try {
      auto band = f.shared->band.lock();
      band->error = "half";
      throw std::runtime_error("holder failed");
    } catch (const std::runtime_error&) {
    }
  });
  failing.join();
  for (int i = 0; i < 2; ++i) {
    auto band = lock_state(f.shared->band);
    ASSERT_FALSE(band);
    EXPECT_EQ(band.error().message, messages::restart);
  }
  EXPECT_EQ(lock_band_state(*f.shared, 0).error().message, messages::restart);
}

// Every sleep and wake starts a new band link: sessions of the old one
// fail, the listener binds again and the peer table starts empty.
TEST(PeerBandState, SleepAndWakeStartANewLink) {
  BandState state;
  state.listening = 17768;
  state.peers.emplace("b", PeerEntry{});
  test::PeerFixture f(std::move(state));
  set_sleeping(*f.shared, true);
  {
    auto band = f.shared->band.lock();
    EXPECT_EQ(band->link_generation, 1u);
    EXPECT_FALSE(band->listening);
    EXPECT_TRUE(band->peers.empty());
  }
  EXPECT_TRUE(f.shared->sleeping);
  EXPECT_FALSE(f.shared->changed);
  set_sleeping(*f.shared, false);
  EXPECT_EQ(f.shared->band.lock()->link_generation, 2u);
  EXPECT_FALSE(f.shared->sleeping);
  EXPECT_TRUE(f.shared->changed);
}

// The output is switched off through the hook the output service installed;
// without one the answer says it is not ready, and a later hook replaces an
// earlier one.
TEST(PeerBandState, OutputStopGoesThroughItsHook) {
  test::PeerFixture f;
  EXPECT_EQ(stop_output(*f.shared).error().message, messages::output_not_ready);
  int calls = 0;
  ASSERT_TRUE(set_hook<OutputStopHook>(f.shared->output_stop_hook, [&]() -> core::Result<void> {
    ++calls;
    return core::fail("Uitvoer weigert");
  }));
  EXPECT_EQ(stop_output(*f.shared).error().message, "Uitvoer weigert");
  ASSERT_TRUE(set_hook<OutputStopHook>(f.shared->output_stop_hook, [&]() -> core::Result<void> {
    calls += 10;
    return core::ok();
  }));
  EXPECT_TRUE(stop_output(*f.shared));
  EXPECT_EQ(calls, 11);
}

}  // namespace
}  // namespace peer
