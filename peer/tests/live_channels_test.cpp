/*
 * Runs whole sessions between devices in one process and checks how a leader's sample choice and
 * the member profile journals spread from one band record to another. A test first puts settings
 * or entries straight into a Member's record, then lets session() pair a dialer with an answerer
 * over a memory duplex, and afterwards reads both records and the files on disk. Nothing passes
 * between members except through a session or a direct exchange call, so the order of the sessions
 * decides who can know what.
 */
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "peer/live/sample_source.hpp"
#include "peer/member_profiles/entry_rules.hpp"
#include "peer/member_profiles/merge.hpp"
#include "peer/session/session_hub.hpp"
#include "peer/tests/live_seam.hpp"
#include "peer/tests/member_profiles/profile_fixtures.hpp"
#include "peer/tests/memory_duplex.hpp"

namespace peer {
namespace {

namespace fs = std::filesystem;
namespace mp = member_profiles;
using network::sample_choice::Choice;
using test::Device;

const std::string a_id = "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff";
const std::string b_id = "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00";
const std::string c_id = "2d0a8b3e-5c3f-4a4d-9b22-ccddeeff0011";
// Carries a_id, so the device built with a_id is the leading one and the others holding this stamp
// are followers. It must stay below a_id, because constants in one file are initialised from top
// to bottom.
const Leadership stamp{1, a_id, 1'700'000'000'000, 0, "3e1b9c4f-6d40-4b5e-8c33-000000000001"};

// Success becomes an empty text, so comparing with "" prints the error message itself when a
// session fails.
std::string message_of(const core::Result<void>& result) { return result.ok() ? "" : result.error().message; }

// A device whose files live in a folder of its own.
struct Member {
  Device device;
  fs::path data;
  explicit Member(const std::string& id) : device(id) {
    // The id is part of the path, which keeps the files of two members apart.
    data = device.peer.folder / id / "data";
    auto band = device.peer.shared->band.lock();
    band->sample_source.path = (data / "peer-sample-source.json").string();
    band->profile_journal.path = (data / "peer-member-profiles.json").string();
    // The table gets all three ids, the member's own included, whichever devices a test really
    // builds.
    band->peers[a_id].id = a_id;
    band->peers[b_id].id = b_id;
    band->peers[c_id].id = c_id;
  }
  // The access keeps the band locked while it lives. Used as a temporary it lets go at the end of
  // the statement; a named one needs a scope that closes before a session starts.
  BandAccess band() { return device.peer.shared->band.lock(); }
};

// Each call builds new hubs and a new clock, so only what the members' records and files hold
// carries over to the next session. The settings are copied when the context is made, so a test
// must change them before calling this.
test::PairOutcome session(Member& dialer, Member& answerer) {
  test::FakeClock clock;
  auto duplex = test::open_duplex(*parse_band_key(test::key_text), *parse_band_key(test::key_text), clock);
  SessionHub d(dialer.device.context(true, 17001));
  SessionHub a(answerer.device.context(false, 17002));
  return test::run_pair(d, a, *duplex, clock);
}

// Returns a copy made under the lock, so two members can be compared without holding either band.
std::optional<Choice> choice_of(Member& m) { return m.band()->sample_source.choice; }

// The leader's choice reaches a follower that never meets the leader,
// through a follower that did; the leader keeps its own.
TEST(SampleSourceChannel, RelayThroughAFollower) {
  Member leader(a_id), first(b_id), second(c_id);
  for (auto* m : {&leader, &first, &second}) m->band()->settings.leadership = stamp;
  // All three share the stamp, but the leader alone publishes; its choice is built from the
  // library facts set below.
  leader.band()->settings.publish = true;
  leader.device.peer.library->facts.sample_route = "midi";
  leader.device.peer.library->facts.name = "Toetsen";

  auto outcome = session(first, leader);
  ASSERT_EQ(message_of(outcome.dialer), "");
  ASSERT_EQ(message_of(outcome.answerer), "");
  // Stops the test here if there is no choice, since the lines below dereference it.
  ASSERT_TRUE(choice_of(leader));
  EXPECT_EQ(choice_of(first), choice_of(leader));
  EXPECT_EQ(choice_of(leader)->route, "midi");
  EXPECT_EQ(choice_of(leader)->name, "Toetsen");
  EXPECT_TRUE(fs::exists(first.data / "peer-sample-source.json"));
  // The second follower has not been in a session yet, so whatever it holds later must have come
  // through the first.
  EXPECT_FALSE(choice_of(second));

  outcome = session(second, first);
  ASSERT_EQ(message_of(outcome.dialer), "");
  ASSERT_EQ(message_of(outcome.answerer), "");
  EXPECT_EQ(choice_of(second), choice_of(leader));

  // A follower's copy with a larger revision never replaces the leader's own.
  const auto own = *choice_of(leader);
  {
    // The block ends the lock before the next session needs the same record.
    auto band = second.band();
    band->sample_source.choice->revision = own.revision + 10;
  }
  outcome = session(leader, second);
  ASSERT_EQ(message_of(outcome.dialer), "");
  EXPECT_EQ(choice_of(leader), own);
}

// What a follower takes of a received choice, and what it ignores.
TEST(SampleSourceChannel, AcceptingAChoice) {
  Member leader(a_id);
  leader.band()->settings.leadership = stamp;
  leader.band()->settings.publish = true;
  // Makes the leader's choice directly, without a session, while holding the band lock that
  // apply_choice is handed. The lock ends with the lambda.
  const auto own = [&] {
    auto band = leader.band();
    return *sample_source::apply_choice(*leader.device.peer.shared, *band).value();
  }();
  struct Case {
    const char* name;
    std::function<void(Choice&)> change;
    std::string result;  // "stored", "unchanged" or the message
  };
  // Each row changes at most one field of the leader's real choice. A foreign scope or stamp is
  // passed over quietly as "unchanged", while a route that is not allowed comes back as an error.
  const Case cases[] = {
      {"the leader's choice", [](Choice&) {}, "stored"},
      {"another band", [](Choice& c) { c.scope = "00000000000000000000000000000000"; }, "unchanged"},
      {"a local choice", [](Choice& c) { c.scope = "local:" + a_id; }, "unchanged"},
      {"stamp differs in counter", [](Choice& c) { c.leader.counter = 1; }, "unchanged"},
      {"route USB", [](Choice& c) { c.route = "USB"; }, "Ongeldige samplekeuze van de leider"},
  };
  for (const auto& c : cases) {
    // A new follower for each row, so a choice stored by one row cannot influence the next.
    Member follower(b_id);
    follower.band()->settings.leadership = stamp;
    Choice offered = own;
    c.change(offered);
    // The 7 equals the link_generation that band_member puts in the record.
    const auto result = sample_source::exchange(*follower.device.peer.shared, 7, offered);
    // Folds the three possible outcomes into one text, so a row needs a single expected value.
    const std::string got = !result                                    ? result.error().message
                            : *result == sample_source::Stored::stored ? "stored"
                                                                       : "unchanged";
    EXPECT_EQ(got, c.result) << c.name;
    EXPECT_EQ(choice_of(follower).has_value(), c.result == "stored") << c.name;
  }
  // The leading device never takes a choice made under its own stamp.
  Choice copy = own;
  // The larger revision makes the copy look newer, so revision alone cannot be what decides.
  copy.revision += 10;
  EXPECT_EQ(sample_source::exchange(*leader.device.peer.shared, 7, copy).value(), sample_source::Stored::unchanged);
  EXPECT_EQ(choice_of(leader), own);

  // Neither record has a leadership stamp here; the session still succeeds but leaves both sides
  // without a choice.
  Member x(a_id), y(b_id);
  const auto outcome = session(x, y);
  EXPECT_EQ(message_of(outcome.dialer), "");
  EXPECT_FALSE(choice_of(x)) << "no stamp, no choice";
  EXPECT_FALSE(choice_of(y));
}

// The font size is there to make two valid documents differ while member and revision stay the
// same.
mp::Entry confirmed(std::string member, std::uint64_t revision, int lyric_font = 20) {
  auto e = mp::test::entry("band-1", std::move(member));
  auto data = mp::test::valid_document();
  data["preferences"]["setlist"]["lyricFont"] = lyric_font;
  e.confirmed = mp::Confirmed{revision, std::move(data)};
  return e;
}

// Changes the journal in memory without writing it, so a journal file found after a session was
// saved by that session.
void hold(Member& m, const mp::Entry& e) { (void)mp::insert_entry(m.band()->profile_journal.entries, e); }

TEST(ProfileJournalChannel, EqualJournalsSaveNothing) {
  Member a(a_id), b(b_id);
  hold(a, confirmed("anna", 1));
  hold(b, confirmed("anna", 1));
  const auto outcome = session(a, b);
  EXPECT_EQ(message_of(outcome.dialer), "");
  EXPECT_EQ(message_of(outcome.answerer), "");
  EXPECT_FALSE(fs::exists(a.data / "peer-member-profiles.json"));
  EXPECT_FALSE(fs::exists(b.data / "peer-member-profiles.json"));
}

// The sides overlap in one member, at revisions 2 and 1. The union is therefore three entries, not
// four, and the higher revision wins on both sides.
TEST(ProfileJournalChannel, BothSidesMergeAndSave) {
  Member a(a_id), b(b_id);
  hold(a, confirmed("anna", 2, 30));
  hold(a, confirmed("bob", 1));
  hold(b, confirmed("anna", 1));
  hold(b, confirmed("carla", 4));
  const auto outcome = session(a, b);
  ASSERT_EQ(message_of(outcome.dialer), "");
  ASSERT_EQ(message_of(outcome.answerer), "");
  const auto left = a.band()->profile_journal.entries;
  const auto right = b.band()->profile_journal.entries;
  EXPECT_EQ(left.size(), 3u);
  EXPECT_TRUE(mp::entry_maps_equal(left, right));
  EXPECT_EQ(left.at({"band-1", "anna"}).confirmed->revision, 2u);
  // Ties the computed size to the real one: journal_size must give the exact byte count of the
  // saved file.
  EXPECT_EQ(fs::file_size(a.data / "peer-member-profiles.json"), mp::journal_size(left));
  EXPECT_EQ(fs::file_size(b.data / "peer-member-profiles.json"), mp::journal_size(right));
}

// Conflicting entries end the session on both sides and change nothing.
TEST(ProfileJournalChannel, ConflictsAreRefused) {
  struct Case {
    const char* name;
    mp::Entry dialer, answerer;
    std::string message;
  };
  mp::Entry with_patch = mp::test::entry();
  with_patch.patches = {mp::test::removal("p", "Zang")};
  mp::Entry other_patch = with_patch;
  // The patch keeps its id and differs in its time alone, which is enough to count as other
  // content.
  other_patch.patches[0].at = 2;
  const Case cases[] = {
      {"same revision, other profile", confirmed("anna", 3, 20), confirmed("anna", 3, 30),
       "Twee verschillende profielbevestigingen hebben dezelfde revisie"},
      {"same change id, other content", with_patch, other_patch, "Een profielwijzigings-ID heeft verschillende inhoud"},
  };
  for (const auto& c : cases) {
    Member a(a_id), b(b_id);
    hold(a, c.dialer);
    hold(b, c.answerer);
    const auto outcome = session(a, b);
    EXPECT_EQ(message_of(outcome.dialer), c.message) << c.name;
    EXPECT_EQ(message_of(outcome.answerer), c.message) << c.name;
    // Each journal holds one entry, so the first is the one put in; both sides must still have
    // their own version.
    EXPECT_TRUE(mp::entries_equal(a.band()->profile_journal.entries.begin()->second, c.dialer)) << c.name;
    EXPECT_TRUE(mp::entries_equal(b.band()->profile_journal.entries.begin()->second, c.answerer)) << c.name;
    EXPECT_FALSE(fs::exists(a.data / "peer-member-profiles.json")) << c.name;
  }
}

// Thirty members on one side and three more on the other pass the limit.
TEST(ProfileJournalChannel, MergedJournalOverTheLimit) {
  Member a(a_id), b(b_id);
  // The numbers 0 to 29 and 30 to 32 do not overlap, so a merge would hold 33 entries. Both sides
  // must refuse it and keep their 30 and 3.
  for (int i = 0; i < 30; ++i) hold(a, confirmed("m" + std::to_string(i), 1));
  for (int i = 30; i < 33; ++i) hold(b, confirmed("m" + std::to_string(i), 1));
  const auto outcome = session(a, b);
  EXPECT_EQ(message_of(outcome.dialer), "Profieljournallimiet bereikt");
  EXPECT_EQ(message_of(outcome.answerer), "Profieljournallimiet bereikt");
  EXPECT_EQ(a.band()->profile_journal.entries.size(), 30u);
  EXPECT_EQ(b.band()->profile_journal.entries.size(), 3u);
}

}  // namespace
}  // namespace peer
