/*
 * Pins how an entry received from a peer is merged into the local one. The higher confirmed
 * revision wins, patches from both sides are joined by id and sorted, and patches that the
 * confirmed profile already reflects are dropped. The table runs merge_entries on a copy of each
 * local entry and compares revision, remaining patches and the reported change, or the message and
 * the untouched entry. Further tests check that two devices reach the same result from either
 * side, and that the limits of the whole journal are checked apart from adding entries.
 */
#include "peer/member_profiles/merge.hpp"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "peer/member_profiles/entry_rules.hpp"
#include "peer/tests/member_profiles/profile_fixtures.hpp"

namespace peer::member_profiles {
namespace {

using test::entry;
using test::removal;
using test::valid_document;
using test::valid_mix;

// The base is the confirmed revision the patch was made on. With the default mix the patch asks
// for what valid_document already holds, so whether it is dropped depends on the base alone.
Patch set_mix(std::string id, std::optional<std::uint64_t> base, std::string profile = "Zang",
              core::json::Value mix = valid_mix()) {
  return Patch{std::move(id), 1, base, "mix_profiles", {std::move(profile), "A"}, std::move(mix), false};
}

// Without a revision the entry has no confirmed profile at all and data goes unused.
Entry with(std::optional<std::uint64_t> revision, std::vector<Patch> patches = {},
           core::json::Value data = valid_document()) {
  Entry e = entry();
  if (revision) e.confirmed = Confirmed{*revision, std::move(data)};
  e.patches = std::move(patches);
  return e;
}

// Differs from valid_document in one number, master_db -3 instead of 0, which is enough to count
// as other data.
core::json::Value louder_document() {
  auto d = valid_document();
  d["mix_profiles"]["Zang"]["A"]["master_db"] = -3;
  return d;
}

core::json::Value louder_mix() { return louder_document()["mix_profiles"]["Zang"]["A"]; }

// The level keeps its JSON number type, so -12 and -12.0 give documents that differ.
core::json::Value level_document(core::json::Value level) {
  auto d = valid_document();
  d["mix_profiles"]["Zang"]["A"]["sends"]["17"]["level_db"] = std::move(level);
  return d;
}

std::vector<std::string> ids(const Entry& e) {
  std::vector<std::string> out;
  for (const auto& p : e.patches) out.push_back(p.id);
  return out;
}

// The last three fields describe the local entry after a successful merge and are not looked at
// when a message is expected.
struct Case {
  const char* name;
  Entry local, received;
  std::string message;  // empty: merges
  bool changed = false;
  std::optional<std::uint64_t> revision{};
  std::vector<std::string> patch_ids{};
};

TEST(MemberProfileMerge, Rule) {
  Patch later_at = set_mix("p", std::nullopt);
  later_at.at = 2;
  // Differs from the usual member "anna" only in case, which already makes it another identity.
  Entry stranger = with(1);
  stranger.member = "Anna";
  // Both sides pass the entry rules with 600 patches. The ids do not overlap and there is no
  // confirmed profile to reflect any of them, so the merge would hold 1,200, which the rules
  // refuse.
  std::vector<Patch> many_local, many_received;
  for (int i = 0; i < 600; ++i) many_local.push_back(removal("l" + std::to_string(i), "P" + std::to_string(i)));
  for (int i = 0; i < 600; ++i) many_received.push_back(removal("r" + std::to_string(i), "P" + std::to_string(i)));
  // A set patch goes only if its base is older than the confirmed revision and its value is
  // already there: base 4 on revision 5 is dropped, base 5 stays. A removal goes once its target
  // is absent, whatever the base. In the case with a newer profile, r targets the absent Bas and s
  // (base 5, now revision 6) matches the data, so both go, while t asks for another value and
  // stays.
  const Case cases[] = {
      {"higher revision replaces", with(5), with(6, {}, louder_document()), "", true, 6},
      {"lower revision is ignored", with(6), with(5, {}, louder_document()), "", false, 6},
      {"equal revision, equal data", with(5), with(5), "", false, 5},
      {"equal revision, other data", with(5), with(5, {}, louder_document()),
       "Twee verschillende profielbevestigingen hebben dezelfde revisie"},
      {"-12 and -12.0 differ", with(5, {}, level_document(-12)), with(5, {}, level_document(-12.0)),
       "Twee verschillende profielbevestigingen hebben dezelfde revisie"},
      {"first confirmed profile", with(std::nullopt), with(2), "", true, 2},
      {"received without confirmed keeps the local one", with(4), with(std::nullopt), "", false, 4},
      {"known patch, same content",
       with(std::nullopt, {set_mix("p", std::nullopt)}),
       with(std::nullopt, {set_mix("p", std::nullopt)}),
       "",
       false,
       std::nullopt,
       {"p"}},
      {"known patch id, other at", with(std::nullopt, {set_mix("p", std::nullopt)}), with(std::nullopt, {later_at}),
       "Een profielwijzigings-ID heeft verschillende inhoud"},
      {"patch already reflected is dropped", with(5), with(5, {set_mix("p", 4)}), "", false, 5},
      {"patch made on the confirmed revision stays", with(5), with(5, {set_mix("p", 5)}), "", true, 5, {"p"}},
      {"patch with another value stays", with(5), with(5, {set_mix("p", 4, "Zang", louder_mix())}), "", true, 5, {"p"}},
      {"removal of an absent profile is dropped", with(5), with(5, {removal("r", "Bas")}), "", false, 5},
      {"removal of a present profile stays", with(5), with(5, {removal("r", "Zang")}), "", true, 5, {"r"}},
      {"newer profile drops what it reflects",
       with(5, {removal("r", "Bas"), set_mix("s", 5), set_mix("t", 5, "Zang", louder_mix())}),
       with(6),
       "",
       true,
       6,
       {"t"}},
      {"patches sorted by id",
       with(std::nullopt),
       with(std::nullopt, {removal("c", "C"), removal("a", "A"), removal("b", "B")}),
       "",
       true,
       std::nullopt,
       {"a", "b", "c"}},
      {"another member", with(1), stranger, "Profielidentiteit in peerbericht klopt niet"},
      {"merged entry breaks the rules", with(std::nullopt, many_local), with(std::nullopt, many_received),
       "Profieljournal te groot of ongeldig"},
  };
  for (const auto& c : cases) {
    // Both inputs must be valid by themselves, so that a refusal is down to the merge and not to a
    // bad fixture.
    ASSERT_TRUE(entry_valid(c.local)) << c.name;
    ASSERT_TRUE(entry_valid(c.received)) << c.name;
    // merge_entries changes its first argument, so it gets a copy and c.local remains for
    // comparison.
    Entry local = c.local;
    const auto merged = merge_entries(local, c.received);
    if (!c.message.empty()) {
      ASSERT_FALSE(merged) << c.name;
      EXPECT_EQ(merged.error().message, c.message) << c.name;
      EXPECT_TRUE(entries_equal(local, c.local)) << c.name << ": a refused merge changed the entry";
      continue;
    }
    ASSERT_TRUE(merged) << c.name << ": " << merged.error().message;
    EXPECT_EQ(*merged, c.changed) << c.name;
    EXPECT_EQ(local.confirmed ? std::optional(local.confirmed->revision) : std::nullopt, c.revision) << c.name;
    EXPECT_EQ(ids(local), c.patch_ids) << c.name;
  }
}

// A merge changes nothing once both sides hold the result, whichever side
// merged first.
TEST(MemberProfileMerge, ConvergesFromBothSides) {
  // Both sides should end at revision 6 with patches a, b and c. Patch a has an older base but
  // asks for master_db 0 where the newer profile has -3, so it stays; both removals stay because
  // Zang is still present.
  const Entry a = with(5, {removal("c", "Zang"), set_mix("a", 5)});
  const Entry b = with(6, {removal("b", "Zang")}, louder_document());
  Entry left = a, right = b;
  ASSERT_TRUE(merge_entries(left, b));
  ASSERT_TRUE(merge_entries(right, a));
  EXPECT_TRUE(entries_equal(left, right));
  EXPECT_EQ(merge_entries(left, right).value(), false);
}

TEST(MemberProfileMerge, JournalEqualityAndLimits) {
  Entries one, two;
  (void)insert_entry(one, with(1));
  (void)insert_entry(two, with(1));
  EXPECT_TRUE(entry_maps_equal(one, two));
  // The same key replaces the entry and hands back the old one, here revision 1, so a caller can
  // tell what was overwritten.
  const auto replaced = insert_entry(two, with(2));
  ASSERT_TRUE(replaced);
  EXPECT_EQ(replaced->confirmed->revision, 1u);
  EXPECT_FALSE(entry_maps_equal(one, two));
  (void)insert_entry(two, entry("band-1", "bob"));
  EXPECT_FALSE(entry_maps_equal(one, two));

  // Thirty entries and three new ones pass the 32 entries.
  Entries working;
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(admit_entry(working, entry("band-1", "m" + std::to_string(i))).value());
  EXPECT_TRUE(check_journal_limits(working));
  // Admitting entries does not enforce the limit: the 33rd is taken without complaint. Callers
  // have to run check_journal_limits on the working copy afterwards.
  for (int i = 30; i < 33; ++i) ASSERT_TRUE(admit_entry(working, entry("band-1", "m" + std::to_string(i))).value());
  const auto over = check_journal_limits(working);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().message, "Profieljournallimiet bereikt");

  // The byte limit counts the file record exactly.
  Entries sized;
  // Everything but the member name, so the entry added next fills the file to the last byte.
  const auto base = write_journal({}).size() + entry_json(entry("n", "")).size();
  (void)insert_entry(sized, entry("n", std::string(max_journal_bytes - base, 'm')));
  ASSERT_EQ(journal_size(sized), max_journal_bytes);
  EXPECT_TRUE(check_journal_limits(sized));
  (void)insert_entry(sized, entry("n", std::string(max_journal_bytes - base + 1, 'm')));
  EXPECT_FALSE(check_journal_limits(sized));
}

}  // namespace
}  // namespace peer::member_profiles
