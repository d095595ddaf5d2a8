/*
 * Checks that the digest is 64 lowercase hex digits, repeats for an equal state and differs
 * between states. Each case edits its own copy of one base library, and a shared set of digests
 * decides whether the result is new.
 */
#include "output/sending/job_digest.hpp"

#include <gtest/gtest.h>

#include <set>

#include "core/library/document.hpp"

namespace output {
namespace {

core::live::LiveLibrary live_library() {
  core::live::LiveLibrary live;
  // The fixed id lets two separate calls build equal libraries, which the repeat check needs.
  live.library.document = core::library::first_start_document("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff");
  return live;
}

// Every part of the state that a cue depends on changes the digest; the
// same state gives the same digest.
TEST(ComputeDigest, ChangesWithTheState) {
  const auto base = live_library();
  const auto digest = compute_digest(base);
  EXPECT_EQ(digest.size(), 64u);
  EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(compute_digest(live_library()), digest);

  // Starting with the base digest makes a change without effect fail, just like two changes that
  // share a digest.
  std::set<std::string> seen{digest};
  auto changed = [&](auto change) {
    auto live = base;
    change(live);
    return seen.insert(compute_digest(live)).second;
  };
  EXPECT_TRUE(changed([](core::live::LiveLibrary& l) { l.document().current = "song-1"; }));
  EXPECT_TRUE(changed([](core::live::LiveLibrary& l) { l.document().current_index = 0; }));
  EXPECT_TRUE(changed([](core::live::LiveLibrary& l) { l.document().active_set = "set-1"; }));
  EXPECT_TRUE(changed([](core::live::LiveLibrary& l) { l.document().trigger_settings.selection_action = true; }));
  EXPECT_TRUE(changed([](core::live::LiveLibrary& l) { l.events.push_back({"e1", "song-1", "T"}); }));
  // Differs from the previous case only by e2, so a repeated song must still count.
  EXPECT_TRUE(changed([](core::live::LiveLibrary& l) {
    l.events.push_back({"e1", "song-1", "T"});
    l.events.push_back({"e2", "song-1", "T"});  // the same song chosen again
  }));
}

}  // namespace
}  // namespace output
