#include "peer/discovery/auto_follow.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "peer/tests/peer_fixture.hpp"

namespace peer {
namespace {

using namespace std::chrono_literals;
using test::file_text;
using test::PeerFixture;

const Clock::time_point now = Clock::time_point{} + 1000h;

BandState following_band() {
  BandState state;
  state.settings.name = "Bas";
  state.settings.key = test::key_text;
  state.settings.enabled = true;
  state.settings.auto_follow = true;
  state.link_generation = 3;
  state.listening = 17768;
  return state;
}

PeerEntry publisher(const std::string& id, Clock::duration heard_ago) {
  PeerEntry entry;
  entry.id = id;
  entry.publish = true;
  entry.last_heard = now - heard_ago;
  entry.position = core::show::StampedPosition{"s", 1, {}};
  entry.retired_sessions["old"] = now - 1s;
  return entry;
}

// Only the publishing devices heard within 8 s (whole seconds, at most 7)
// count; one of them becomes the candidate, and is adopted once it has been
// the only one for 2 s.
TEST(AutoFollow, OnePublisherIsAdoptedAfterTwoSeconds) {
  PeerFixture f(following_band());
  std::filesystem::create_directories(std::filesystem::path(f.path()).parent_path());
  auto band = f.shared->band.lock();
  band->peers["a"] = publisher(test::device, 7900ms);
  band->peers["b"] = publisher(test::other_device, 8s);  // heard too long ago
  band->peers["c"] = publisher("quiet", 1s);
  band->peers["c"].publish = false;

  EXPECT_FALSE(auto_follow_step(*f.shared, *band, now));
  ASSERT_TRUE(band->auto_follow_candidate);
  EXPECT_EQ(band->auto_follow_candidate->first, test::device);
  band->peers["a"].last_heard = now;
  EXPECT_FALSE(auto_follow_step(*f.shared, *band, now + 1900ms));  // not yet two whole seconds
  EXPECT_TRUE(auto_follow_step(*f.shared, *band, now + 2s));

  EXPECT_EQ(band->settings.follow, test::device);
  EXPECT_FALSE(band->settings.auto_follow);
  EXPECT_EQ(band->link_generation, 4u);
  EXPECT_FALSE(band->listening);
  EXPECT_FALSE(band->auto_follow_candidate);
  EXPECT_TRUE(f.shared->changed.load());
  EXPECT_FALSE(band->peers["a"].position);
  EXPECT_TRUE(band->peers["a"].retired_sessions.empty());
  EXPECT_EQ(file_text(f.path()), write_settings(band->settings));
  EXPECT_FALSE(std::filesystem::exists(f.path() + ".tmp"));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(f.path()).replace_extension("tmp")));
}

// Two publishers: no choice, and the message about older devices; without
// `auto_follow` nothing happens at all.
TEST(AutoFollow, SeveralPublishersOrSwitchedOff) {
  PeerFixture f(following_band());
  auto band = f.shared->band.lock();
  band->peers["a"] = publisher(test::device, 1s);
  band->peers["b"] = publisher(test::other_device, 2s);
  band->auto_follow_candidate = {{test::device, now - 5s}};
  EXPECT_FALSE(auto_follow_step(*f.shared, *band, now));
  EXPECT_FALSE(band->auto_follow_candidate);
  EXPECT_EQ(band->error, messages::several_publishers);

  band->error.clear();
  band->settings.auto_follow = false;
  EXPECT_FALSE(auto_follow_step(*f.shared, *band, now));
  EXPECT_EQ(band->error, "");
}

// A choice that cannot be saved keeps everything as it was, says so, and
// is tried again 2 s later.
TEST(AutoFollow, FailedSaveWaits) {
  PeerFixture f(following_band());
  // The settings file would lie below a plain file, where no folder can be.
  std::filesystem::create_directories(std::filesystem::path(f.path()).parent_path().parent_path());
  std::ofstream(std::filesystem::path(f.path()).parent_path()) << "x";
  auto band = f.shared->band.lock();
  band->peers["a"] = publisher(test::device, 1s);
  band->auto_follow_candidate = {{test::device, now - 3s}};
  EXPECT_FALSE(auto_follow_step(*f.shared, *band, now));
  EXPECT_EQ(band->error, messages::follow_not_saved);
  EXPECT_EQ(band->link_generation, 3u);
  EXPECT_TRUE(band->settings.auto_follow);
  ASSERT_TRUE(band->auto_follow_candidate);
  EXPECT_EQ(band->auto_follow_candidate->second, now);
  EXPECT_FALSE(f.shared->changed.load());
  std::filesystem::remove(std::filesystem::path(f.path()).parent_path());
}

}  // namespace
}  // namespace peer
