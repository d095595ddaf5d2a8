/*
 * Checks how clocks and merge actors are read from actor texts, and how check_history turns the
 * revisions of one item into a latest-change record for each, or into one error message. Histories
 * are made by hand: the id of a finished revision goes into the parents of later ones, and item_of
 * files each under its own id. A parent must therefore be made before its child, and records are
 * looked up by those same ids. Only the cycle test picks its own map keys.
 */
#include "core/sync/history.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "fixtures.hpp"

namespace core::sync {
namespace {

using fixtures::make;

constexpr auto max64 = std::numeric_limits<std::uint64_t>::max();

// emplace keeps the first of two revisions with the same id, so a repeated one leaves the item
// smaller than the list.
ItemRevisions item_of(std::initializer_list<Revision> revisions) {
  ItemRevisions item;
  for (const auto& r : revisions) item.emplace(r.revision_id(), r);
  return item;
}

std::string merge_actor(const Revision& latest) { return std::string(latest_merge_prefix) + latest.revision_id(); }

// Clocks come from the text after the last ":w", with optional plus signs;
// anything else reads as (0, 0).
TEST(ActorClock, Forms) {
  // 18446744073709551615 is 2^64 - 1; one more does not wrap but makes the whole clock (0, 0). One
  // plus may stand before each number, so "+5-+2" gives (5, 2), while "++1-1" and an empty half,
  // as in "+-1" or "1-", fail.
  const struct {
    const char* actor;
    ChangeClock clock;
  } cases[] = {
      {"pc-1:w25-0", {25, 0}},
      {"a:wb:w7-3", {7, 3}},
      {"pc-1:w+5-+2", {5, 2}},
      {"pc-1:w18446744073709551615-18446744073709551615", {max64, max64}},
      {"pc-1:w18446744073709551616-0", {0, 0}},
      {"pc-1:w5-2-1", {0, 0}},
      {"pc-1:w-5-2", {0, 0}},
      {"pc-1:w5", {0, 0}},
      {"pc-1", {0, 0}},
      {"pc-1:w+-1", {0, 0}},
      {"pc-1:w++1-1", {0, 0}},
      {"pc-1:w1-", {0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(actor_clock(c.actor), c.clock) << c.actor;
}

// The two merge actors are told by their exact texts.
TEST(ActorKind, Forms) {
  EXPECT_EQ(actor_kind("divadi-latest-merge-1:h"), ActorKind::latest_merge);
  EXPECT_EQ(actor_kind("divadi-latest-merge-1:habc"), ActorKind::latest_merge);
  EXPECT_EQ(actor_kind("divadi-latest-merge-1"), ActorKind::ordinary);
  // This actor has to match whole, whereas the latest-merge one is a prefix that ends in ":h" and
  // may have nothing after it.
  EXPECT_EQ(actor_kind("divadi-identical-merge-1"), ActorKind::identical_merge);
  EXPECT_EQ(actor_kind("divadi-identical-merge-1x"), ActorKind::ordinary);
}

// A clock that does not lie after its parents is raised to one count past
// them; a raise past the greatest counter is refused, a later clock is not.
TEST(CheckHistory, RaisesClocksAfterParents) {
  const auto parent = make("song:a", "pc:w100-3");
  const auto early = make("song:a", "pc:w50-0", {parent.revision_id()}, json::Value("x"));
  const auto records = check_history(item_of({parent, early})).value();
  // The actor says (50, 0), which is before the parent's (100, 3), so the record becomes (100, 4)
  // under the child's own id.
  EXPECT_EQ(records.at(early.revision_id()), (LatestChange{100, 4, early.revision_id()}));
  EXPECT_EQ(records.at(parent.revision_id()), (LatestChange{100, 3, parent.revision_id()}));

  const auto full = make("song:a", "pc:w100-18446744073709551615");
  const auto under_full = make("song:a", "pc:w50-0", {full.revision_id()}, json::Value("x"));
  const auto after_full = make("song:a", "pc:w101-0", {full.revision_id()}, json::Value("x"));
  // Raising (50, 0) past a parent with a full counter would need 2^64. The clock (101, 0) below is
  // already later by its first number, so it needs no raise and keeps counter 0.
  EXPECT_EQ(check_history(item_of({full, under_full})).error().message, "Wijzigingsklok is vol");
  EXPECT_EQ(check_history(item_of({full, after_full})).value().at(after_full.revision_id()).counter, 0u);
}

// A latest-merge revision carries the record of the change it names; one
// with a parent of equal record takes the parent record as it is.
TEST(CheckHistory, MergeRevisionsCarryTheLatestChange) {
  const auto left = make("song:a", "pc:w100-0", {}, json::Value("l"));
  const auto right = make("song:a", "tab:w200-0", {}, json::Value("r"));
  const auto merge = make("song:a", merge_actor(right), {left.revision_id(), right.revision_id()}, json::Value("r"));
  const auto after = make("song:a", "pc:w150-0", {merge.revision_id()}, json::Value("n"));
  const auto records = check_history(item_of({left, right, merge, after})).value();
  // The record keeps the id of the named change, not that of the merge revision.
  EXPECT_EQ(records.at(merge.revision_id()), (LatestChange{200, 0, right.revision_id()}));
  // Clock 150 is later than both forked changes' 100 but not than the 200 that the merge carries,
  // hence (200, 1).
  EXPECT_EQ(records.at(after.revision_id()), (LatestChange{200, 1, after.revision_id()}));

  const auto same_a = make("song:a", "pc:w1-0", {}, json::Value{{"k", 1}});
  const auto same_b = make("song:a", "tab:w9-0", {}, json::Value{{"k", 1}});
  const auto identical = make("song:a", std::string(identical_merge_actor),
                              {same_a.revision_id(), same_b.revision_id()}, json::Value{{"k", 1}});
  // This actor names no change, so the record comes from the parent with the later clock: (9, 0)
  // over (1, 0).
  EXPECT_EQ(check_history(item_of({same_a, same_b, identical})).value().at(identical.revision_id()),
            (LatestChange{9, 0, same_b.revision_id()}));
}

// Every fault of the automatic merge revisions has its own message.
TEST(CheckHistory, MergeRevisionFaults) {
  const auto left = make("song:a", "pc:w100-0", {}, json::Value("l"));
  const auto right = make("song:a", "tab:w200-0", {}, json::Value("r"));
  const RevisionIds both{left.revision_id(), right.revision_id()};
  const auto one = make("song:a", "pc:w1-0", {}, json::Value(1));
  // Equal as a number to the integer 1, yet not an identical value for an identical merge.
  const auto one_float = make("song:a", "tab:w2-0", {}, json::Value(1.0));
  // Expected in three cases: a single parent, a named change that is not the latest, and a value
  // unlike that of the named change.
  constexpr auto not_latest = "Automatische versie verwijst niet naar de laatste wijziging";
  constexpr auto bad_identical = "Ongeldige samenvoeging van gelijke versies";
  const struct {
    const char* name;
    ItemRevisions item;
    const char* message;
  } cases[] = {
      {"latest merge without parents", item_of({make("song:a", merge_actor(right), {}, json::Value("r"))}),
       "Automatische versie mist voorgangers"},
      {"latest merge with one parent",
       item_of({right, make("song:a", merge_actor(right), {right.revision_id()}, json::Value("r"))}), not_latest},
      {"names a change that is not the latest",
       item_of({left, right, make("song:a", merge_actor(left), both, json::Value("l"))}), not_latest},
      {"value differs from the named change",
       item_of({left, right, make("song:a", merge_actor(right), both, json::Value("l"))}), not_latest},
      {"identical merge with one parent",
       item_of({one, make("song:a", std::string(identical_merge_actor), {one.revision_id()}, json::Value(1))}),
       bad_identical},
      {"identical merge of 1 and 1.0",
       item_of({one, one_float,
                make("song:a", std::string(identical_merge_actor), {one.revision_id(), one_float.revision_id()},
                     json::Value(1))}),
       bad_identical},
      {"parent outside the item", item_of({make("song:a", "pc:w1-0", {"elsewhere"})}), "Onvolledige revisiehistorie"},
  };
  for (const auto& c : cases) {
    const auto result = check_history(c.item);
    // ASSERT ends the test here, so error() is not read from a result that succeeded.
    ASSERT_FALSE(result.ok()) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
  }
}

// Revisions that name each other never become ready.
TEST(CheckHistory, Cycle) {
  const auto root = make("song:a", "pc:w1-0");
  // The keys "x" and "y" are chosen by hand because a revision's id depends on its parents, so two
  // revisions cannot each hold the other's real id. The sound root does not hide the cycle.
  ItemRevisions item{
      {root.revision_id(), root}, {"x", make("song:a", "pc:w2-0", {"y"})}, {"y", make("song:a", "pc:w3-0", {"x"})}};
  EXPECT_EQ(check_history(item).error().message, "Revisiehistorie bevat een kring");
  EXPECT_TRUE(check_history({}).value().empty());
}

}  // namespace
}  // namespace core::sync
