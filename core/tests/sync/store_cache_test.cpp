// The store keeps each revision's id and size and each item's check result;
// these tests hold the checks that read them to the answer of checks that
// write and hash every revision again, on random stores with random faults.

#include <gtest/gtest.h>

#include <limits>

#include "core/crypto/sha256.hpp"
#include "core/sync/commit.hpp"
#include "core/sync/revision_check.hpp"
#include "core/sync/store_check.hpp"
#include "core/text/utf8.hpp"
#include "fixtures.hpp"
#include "random_history.hpp"

namespace core::sync {
namespace {

// --- The checks as the rules state them, from the texts alone.

Result<void> full_revision_check(const Revision& r) {
  // Identities are tested before sizes, so a revision with both faults gives the identity message.
  // The order matters because the tests compare messages, not just success.
  if (!text::is_identity_text(r.id()) || !text::is_identity_text(r.actor()))
    return fail("Ongeldige item- of apparaatidentiteit");
  // Both limits are inclusive: a text of 65,536 bytes or a list of 64 parents still passes.
  if (revision_to_text(r).size() > 65'536 || r.parents().size() > 64) return fail("Revisie is te groot");
  return ok();
}

// Checks one item from its texts alone, with nothing taken from what the store keeps. The first
// fault met decides the message, so moving a check can break the comparison with validate_store
// even when the same items are refused.
Result<void> full_item_check(const std::string& key, const ItemRevisions& item) {
  if (item.empty()) return fail("Leeg historie-item");
  for (const auto& [stored_as, r] : item) {
    CORE_CHECK(full_revision_check(r));
    // The hash is taken over text written now, so a revision filed under a wrong id is caught
    // without relying on its cached id.
    if (r.id() != key || crypto::sha256_hex(revision_to_text(r)) != stored_as)
      return fail("Onvolledige of gewijzigde revisiehistorie");
    for (const auto& parent : r.parents())
      if (!item.contains(parent)) return fail("Onvolledige of gewijzigde revisiehistorie");
    // The clock range binds ordinary actors only; a merge actor names a revision id instead of a
    // device clock. Both bounds are inclusive, so a counter of 9,007,199,254,740,991 passes and
    // one higher is refused.
    const auto clock = actor_clock(r.actor());
    if (actor_kind(r.actor()) == ActorKind::ordinary &&
        (clock.milliseconds > 253'402'300'799'999u || clock.counter > 9'007'199'254'740'991u))
      return fail("Onbekend of te groot synchronisatiepakket");
  }
  // With all parents present, having no heads means that each revision is named by another, so the
  // parents run in a circle.
  if (heads(item).empty()) return fail("Revisiehistorie zonder actuele versie");
  // Only a failure of check_history matters here; the records themselves are used by
  // full_greatest_clock.
  CORE_TRY(const auto records, check_history(item));
  return ok();
}

// Counts and measures the whole store before looking at an item, so a store past a limit gives the
// general message even if an item in it is faulty too.
Result<void> full_store_check(const Store& store) {
  constexpr auto refused = "Onbekend of te groot synchronisatiepakket";
  if (store.format() != "divadi-sync-1" || store.library().empty() || store.library().size() > 100)
    return fail(refused);
  std::size_t count = 0;
  for (const auto& [key, item] : store.revisions()) count += item.size();
  if (count > 10'000 || store_to_text(store).size() > 6'291'456) return fail(refused);
  for (const auto& [key, item] : store.revisions()) CORE_CHECK(full_item_check(key, item));
  return ok();
}

// Works the clock out of all histories on each call. An empty store gives the default ChangeClock,
// and a history that check_history refuses gives that error instead of a clock.
Result<ChangeClock> full_greatest_clock(const Store& store) {
  ChangeClock greatest;
  for (const auto& [key, item] : store.revisions()) {
    CORE_TRY(const auto records, check_history(item));
    for (const auto& [id, record] : records) greatest = std::max(greatest, record.clock());
  }
  return greatest;
}

// The plain counterpart of commit_change: it works on a copy of the store and assigns it back only
// after the full check, so a refusal at any step leaves the store as it was and nothing has to be
// undone.
Result<std::string> full_commit(Store& store, const std::string& key, const std::string& device,
                                std::optional<json::Value> value, const RevisionIds& expected, std::uint64_t now) {
  // The comparison with the expected heads comes first, so an outdated caller gets this message
  // even when the device is invalid too.
  const auto current = item_heads(store.revisions(), key);
  if (current != expected) return fail("Dit item is gewijzigd. Lees de versies opnieuw.");
  if (!text::is_identity_text(device)) return fail("Ongeldige apparaatidentiteit");
  CORE_TRY(const auto greatest, full_greatest_clock(store));
  ChangeClock clock{now, 0};
  // A clock that lags or ties counts on from the greatest one. With a greatest clock of 40-2, now
  // 35 or 40 gives 40-3, while now 41 gives 41-0.
  if (now <= greatest.milliseconds) {
    if (greatest.counter >= 9'007'199'254'740'991u) return fail("Wijzigingsklok is vol");
    clock = {greatest.milliseconds, greatest.counter + 1};
  }
  const auto actor = device + ":w" + std::to_string(clock.milliseconds) + "-" + std::to_string(clock.counter);
  // Taking all current heads as parents joins them, so the new revision becomes the item's only
  // head.
  const Revision revision(key, actor, current, std::move(value));
  CORE_CHECK(full_revision_check(revision));
  const auto id = crypto::sha256_hex(revision_to_text(revision));
  auto copy = store;
  fixtures::file(copy, key, id, revision);
  CORE_CHECK(full_store_check(copy));
  store = std::move(copy);
  return id;
}

// Turns a result into text, so that one comparison covers success, the id or clock given, and the
// exact error message.
std::string outcome(const Result<void>& r) { return r.ok() ? "ok" : r.error().message; }
std::string outcome(const Result<std::string>& r) { return r.ok() ? "ok " + *r : r.error().message; }
std::string outcome(const Result<ChangeClock>& r) {
  return r.ok() ? std::to_string(r->milliseconds) + "-" + std::to_string(r->counter) : r.error().message;
}

// --- Random stores.

class RandomStores : public fixtures::RandomHistory {
 public:
  using RandomHistory::RandomHistory;

  // Five keys are few enough that later steps often replace, remove or change an item that is
  // already there.
  [[nodiscard]] std::string key() {
    static constexpr const char* keys[] = {"song:a", "song:b", "set:c", "preset:d", "song:e"};
    return keys[below(5)];
  }

  // A random history of `key`, with a fault now and then.
  [[nodiscard]] ItemRevisions item(const std::string& key) {
    ItemRevisions item;
    grow(key, item, 1 + below(5));
    // About four in five histories get no added fault; otherwise nearly every store would be
    // refused and the accepting paths would hardly run.
    if (chance(80)) return item;
    switch (below(10)) {
      case 0: return {};
      // Filed under an id that is not its hash. The faults below go through file, which uses the
      // revision's own id, so there the id is right and something else is wrong.
      case 1: file_under(item, Revision(key, actor(), parents(item), value()), std::string(64, 'f')); break;
      case 2: file(item, Revision("song:other", actor(), parents(item), value())); break;
      case 3: file(item, Revision(key, actor(), {std::string(64, '0')}, value())); break;
      case 4: file(item, Revision(key, "pc 1:w1-0", parents(item), value())); break;
      // One past the greatest counter allowed; the next case takes the largest value 64 bits can
      // hold.
      case 5: file(item, Revision(key, "pc:w1-9007199254740992", parents(item), value())); break;
      case 6: file(item, Revision(key, "pc:w1-18446744073709551615", parents(item), value())); break;
      // The value alone is under the limit, but the other members push the text past it: for
      // song:a with actor pc:w1-0 and no parents it is 65,500 + 57 = 65,557 bytes against 65,536.
      case 7: file(item, Revision(key, actor(), parents(item), json::Value(std::string(65'500, 'x')))); break;
      // The counter is at its limit and still allowed, so the store can pass while a commit with
      // now at 60 or below finds the clock full.
      case 8: file(item, Revision(key, "pc:w60-9007199254740991", parents(item), value())); break;
      default: merge_revision(key, item); break;
    }
    return item;
  }

 private:
  static void file(ItemRevisions& item, const Revision& r) { item.insert_or_assign(r.revision_id(), r); }
  static void file_under(ItemRevisions& item, const Revision& r, std::string id) {
    item.insert_or_assign(std::move(id), r);
  }

  // A latest-merge revision over two revisions, naming either of them and
  // carrying either value: right or wrong by chance.
  void merge_revision(const std::string& key, ItemRevisions& item) {
    // A merge needs two revisions to join; a shorter item is left without a fault.
    if (item.size() < 2) return;
    const auto& a = *item.begin();
    const auto& b = *std::next(item.begin());
    // Named and carried are drawn apart, so about half of these merges name one revision and carry
    // the value of the other.
    const auto& named = chance(50) ? a : b;
    const auto& carried = chance(50) ? a : b;
    const auto* v = carried.second.value();
    file(item, Revision(key, std::string(latest_merge_prefix) + named.first, {a.first, b.first},
                        v ? std::optional<json::Value>(*v) : std::nullopt));
  }
};

// After any sequence of item replacements and removals the cached store
// check, clock, size, count and conflicts equal those worked out from every
// text.
TEST(StoreCache, MatchesTheFullCheck) {
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    RandomStores random(seed);
    // An empty library name makes the whole store refused, whatever its items hold.
    Store store(std::string(store_format), random.chance(95) ? "lib" : "");
    for (int step = 0; step < 40; ++step) {
      const auto key = random.key();
      // The key may not be in the store, so removing an absent item is covered as well.
      if (random.chance(25)) store.remove_item(key);
      else store.set_item(key, random.item(key));
      // Compared after each step rather than at the end, so a kept fact that goes stale shows at
      // the change that caused it; the seed and step in the message lead back to it.
      ASSERT_EQ(outcome(validate_store(store)), outcome(full_store_check(store))) << seed << "/" << step;
      ASSERT_EQ(outcome(store.greatest_clock()), outcome(full_greatest_clock(store))) << seed << "/" << step;
      ASSERT_EQ(store.text_size(), store_to_text(store).size());
      std::size_t count = 0;
      for (const auto& [k, item] : store.revisions()) count += item.size();
      ASSERT_EQ(store.revision_count(), count);
      std::set<std::string, std::less<>> conflicted;
      for (const auto& [k, item] : store.revisions())
        if (heads(item).size() > 1) conflicted.insert(k);
      ASSERT_EQ(store.conflicted(), conflicted) << seed << "/" << step;
    }
  }
}

// What a store keeps of its items, against what a store given the same items
// afresh works out from them.
void expect_kept_facts(const Store& store) {
  // The fresh store gets each item in one set_item call, so it has no trace of the commits and
  // refusals that the given store went through.
  Store afresh(store.format(), store.library());
  for (const auto& [key, item] : store.revisions()) afresh.set_item(key, item);
  EXPECT_EQ(store.text_size(), store_to_text(store).size());
  EXPECT_EQ(outcome(validate_store(store)), outcome(validate_store(afresh)));
  EXPECT_EQ(outcome(store.greatest_clock()), outcome(afresh.greatest_clock()));
  EXPECT_EQ(store.revision_count(), afresh.revision_count());
  EXPECT_EQ(store.conflicted(), afresh.conflicted());
  // Joins the members in the order they are visited, so a difference in order fails the comparison
  // too.
  const auto heads_text = [](const Store& s) {
    std::string out;
    s.for_each_heads_member([&](const auto&, const std::string& member) { out += member + ";"; });
    return out;
  };
  EXPECT_EQ(heads_text(store), heads_text(afresh));
}

// Commits on random stores give what the commit gives with the full checks:
// the same id or message, and the same store afterwards.
TEST(StoreCache, CommitsMatchTheFullCheck) {
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    RandomStores random(seed);
    Store cached(std::string(store_format), "lib");
    for (int i = 0; i < 3; ++i) {
      const auto key = random.key();
      cached.set_item(key, random.item(key));
    }
    // Both stores start equal and get the same drawn arguments at each step, so any difference
    // comes from the two ways of committing.
    Store full = cached;
    for (int step = 0; step < 30; ++step) {
      const auto key = random.key();
      auto expected = item_heads(cached.revisions(), key);
      if (random.chance(15)) {
        const auto existing = cached.revisions().find(key);
        // Stands in for outdated heads: an id the absent item cannot have, or some drawn revisions
        // of an existing one, which may by chance be the right heads.
        expected = existing == cached.revisions().end() ? RevisionIds{"0000"} : random.parents(existing->second);
      }
      const std::string device = random.chance(95) ? "pc-1" : "pc 1";
      const auto value = random.chance(3) ? json::Value(std::string(65'500, 'x')) : random.value();
      // Low times fall among the drawn clocks of 1 to 40, and the others lie past them. After a
      // commit at 100-0, a step with now 12 has to give 100-1.
      const std::uint64_t now = random.chance(50) ? 1 + random.below(40) : 100 + step;
      const auto a = commit_change(cached, key, device, value, expected, now);
      const auto b = full_commit(full, key, device, value, expected, now);
      ASSERT_EQ(outcome(a), outcome(b)) << seed << "/" << step;
      ASSERT_EQ(store_to_text(cached), store_to_text(full)) << seed << "/" << step;
      ASSERT_EQ(outcome(validate_store(cached)), outcome(full_store_check(full)));
      expect_kept_facts(cached);
    }
  }
}

// A commit refused by the store check after its revision was filed (past
// the revision count, past the size, a clock past its range) takes the
// revision back: the store keeps what it kept before, and the next commit
// gives what it gives on an untouched copy.
TEST(StoreCache, RefusedCommitsTakeTheirRevisionBack) {
  constexpr auto refused = "Onbekend of te groot synchronisatiepakket";
  // One above the greatest milliseconds that full_item_check lets through.
  constexpr std::uint64_t past_the_clocks = 253'402'300'800'000;
  const auto filled = [](std::size_t items, std::size_t value_bytes) {
    Store store(std::string(store_format), "lib");
    for (std::size_t i = 0; i < items; ++i)
      fixtures::add(store, fixtures::make("song:" + std::to_string(i), "tab:w5-0", {},
                                          json::Value(std::string(value_bytes, 'x'))));
    return store;
  };
  // Exactly at the revision limit, which still passes. A change adds a revision just as a new item
  // does, so both are refused from here.
  const Store full_count = filled(10'000, 1);
  // The values take 104 times 60,000 = 6,240,000 bytes, under the limit of 6,291,456; one more
  // value of that size would bring them to 6,300,000.
  const Store full_size = filled(104, 60'000);
  ASSERT_TRUE(validate_store(full_count).ok());
  ASSERT_TRUE(validate_store(full_size).ok());
  ASSERT_GT(full_size.text_size() + 61'000, max_store_bytes);
  const Store small = filled(3, 1);
  const struct {
    const char* name;
    const Store& store;
    std::string key;
    std::size_t value_bytes;
    std::uint64_t now;
  } cases[] = {
      {"a new item past the revision count", full_count, "song:a", 1, 10},
      {"a change past the revision count", full_count, "song:5", 1, 10},
      {"a new item past the size", full_size, "song:a", 60'000, 10},
      {"a change past the size", full_size, "song:0", 60'000, 10},
      {"a new item with a clock past its range", small, "song:a", 1, past_the_clocks},
      {"a change with a clock past its range", small, "song:0", 1, past_the_clocks},
  };
  for (const auto& c : cases) {
    Store store = c.store;
    // Read from the store itself, so the commit passes the heads comparison and is refused only by
    // the later store check.
    const auto heads = item_heads(store.revisions(), c.key);
    const auto refusal = commit_change(store, c.key, "pc", json::Value(std::string(c.value_bytes, 'y')), heads, c.now);
    ASSERT_EQ(outcome(refusal), refused) << c.name;
    EXPECT_EQ(store_to_text(store), store_to_text(c.store)) << c.name;
    expect_kept_facts(store);
    Store untouched = c.store;
    // Uses the same heads and a time of 20. Had the greatest clock stayed at the refused one, this
    // commit would count on from there instead of getting 20-0, and the two outcomes would differ.
    const auto after_refusal = commit_change(store, c.key, "pc", std::nullopt, heads, 20);
    EXPECT_EQ(outcome(after_refusal), outcome(commit_change(untouched, c.key, "pc", std::nullopt, heads, 20)))
        << c.name;
    EXPECT_EQ(store_to_text(store), store_to_text(untouched)) << c.name;
    expect_kept_facts(store);
  }
}

}  // namespace
}  // namespace core::sync
