#include "core/sync/commit.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
#include "core/sync/history.hpp"
#include "core/sync/revision_check.hpp"
#include "core/sync/store_check.hpp"
#include "fixtures.hpp"

namespace core::sync {
namespace {

using fixtures::make;

constexpr auto stale = "Dit item is gewijzigd. Lees de versies opnieuw.";

const Revision& only_head(const Store& store, std::string_view key) {
  const auto heads = item_heads(store.revisions(), key);
  EXPECT_EQ(heads.size(), 1u);
  return store.revisions().find(key)->second.at(*heads.begin());
}

std::string commit_message(Store& store, std::string_view key, std::string_view device, const RevisionIds& expected,
                           std::uint64_t now = 1000, std::optional<json::Value> value = json::Value("nieuw")) {
  const auto before = store_to_text(store);
  const auto result = commit_change(store, key, device, std::move(value), expected, now);
  if (result.ok()) return "ok";
  EXPECT_EQ(store_to_text(store), before) << "a failed commit changed the store";
  return result.error().message;
}

// A new item needs an empty expected set and gets a revision without parents;
// the next change follows it.
TEST(CommitChange, NewItemThenChange) {
  Store store(std::string(store_format), "lib");
  EXPECT_EQ(commit_message(store, "song:a", "pc-1", {"0000"}), stale);
  const auto first = commit_change(store, "song:a", "pc-1", json::Value("een"), {}, 25);
  ASSERT_TRUE(first.ok()) << first.error().message;
  const auto& revision = store.revisions().at("song:a").at(*first);
  EXPECT_TRUE(revision.parents().empty());
  EXPECT_EQ(revision.actor(), "pc-1:w25-0");
  EXPECT_EQ(*first, revision_id(revision));

  const auto second = commit_change(store, "song:a", "pc-1", json::Value("twee"), {*first}, 25);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(only_head(store, "song:a").actor(), "pc-1:w25-1");
  EXPECT_EQ(only_head(store, "song:a").parents(), RevisionIds{*first});
  EXPECT_TRUE(validate_store(store).ok());
}

// Expected heads must be exactly the current heads, and that is judged
// before the device id.
TEST(CommitChange, StaleExpectedHeads) {
  const auto base = make("song:a", "pc:w1-0");
  const auto left = make("song:a", "pc:w2-0", {base.revision_id()}, json::Value("l"));
  const auto right = make("song:a", "tab:w3-0", {base.revision_id()}, json::Value("r"));
  auto store = fixtures::store_of({base, left, right});
  const struct {
    const char* name;
    RevisionIds expected;
    const char* device;
  } cases[] = {
      {"empty set for an existing item", {}, "pc"},
      {"one of two heads", {left.revision_id()}, "pc"},
      {"an outdated head", {base.revision_id()}, "pc"},
      {"heads plus an outdated one", {base.revision_id(), left.revision_id(), right.revision_id()}, "pc"},
      {"outdated, with a bad device id", {base.revision_id()}, "p c"},
  };
  for (const auto& c : cases) EXPECT_EQ(commit_message(store, "song:a", c.device, c.expected), stale) << c.name;
}

// A commit of a value whose text the caller wrote makes the revision that
// the ordinary commit makes, and is refused alike over stale heads.
TEST(CommitChange, WrittenValueCommitsTheSame) {
  const json::Value value{{"title", "Hallo \"daar\""}, {"all_day", false}};
  const std::string text = json::canonical_text(value);
  Store ordinary(std::string(store_format), "lib");
  Store written = ordinary;
  RevisionIds heads;
  for (int step = 0; step < 3; ++step) {
    const auto made = commit_revision(ordinary, "agenda:a", "pc-1", value, heads, 40);
    const auto from_text = commit_written(written, "agenda:a", "pc-1", value, text, heads, 40);
    ASSERT_TRUE(made.ok() && from_text.ok()) << step;
    EXPECT_EQ(from_text->text(), made->text());
    EXPECT_EQ(store_to_text(written), store_to_text(ordinary));
    heads = {made->revision_id()};
  }
  const auto before = store_to_text(written);
  const auto refused = commit_written(written, "agenda:a", "pc-1", value, text, {}, 40);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, stale);
  EXPECT_EQ(store_to_text(written), before);
}

// A commit over two heads joins them, and a deletion keeps the history and
// can be followed by a new value.
TEST(CommitChange, JoinsHeadsAndDeletes) {
  const auto left = make("song:a", "pc:w2-0", {}, json::Value("l"));
  const auto right = make("song:a", "tab:w3-0", {}, json::Value("r"));
  auto store = fixtures::store_of({left, right});
  const auto joined = commit_change(store, "song:a", "pc", std::nullopt, {left.revision_id(), right.revision_id()}, 1);
  ASSERT_TRUE(joined.ok());
  const auto& deletion = only_head(store, "song:a");
  EXPECT_EQ(deletion.parents(), (RevisionIds{left.revision_id(), right.revision_id()}));
  EXPECT_EQ(deletion.value(), nullptr);
  EXPECT_NE(revision_to_text(deletion).find("\"value\":null}"), std::string::npos);
  EXPECT_TRUE(store.conflicted().empty());

  ASSERT_TRUE(commit_change(store, "song:a", "pc", json::Value("weer"), {*joined}, 1).ok());
  EXPECT_EQ(*only_head(store, "song:a").value(), json::Value("weer"));
  EXPECT_EQ(store.revisions().at("song:a").size(), 4u);
}

// The new clock lies after the greatest clock of the whole library, however
// the wall clock stands.
TEST(CommitChange, ChangeClock) {
  const auto other = make("song:z", "tab:w5000-5");
  const struct {
    std::uint64_t now;
    const char* actor;
  } cases[] = {{4000, "pc:w5000-6"}, {5000, "pc:w5000-6"}, {5001, "pc:w5001-0"}, {0, "pc:w5000-6"}};
  for (const auto& c : cases) {
    auto store = fixtures::store_of({other});
    ASSERT_TRUE(commit_change(store, "song:a", "pc", json::Value(1), {}, c.now).ok());
    EXPECT_EQ(only_head(store, "song:a").actor(), c.actor) << c.now;
  }
}

// The counter stops where stored clocks stop: at 2^53 - 1 in a checked store,
// at 2^64 - 1 in any; with the wall clock ahead the commit goes on.
TEST(CommitChange, FullClock) {
  auto at_limit = fixtures::store_of({make("song:z", "tab:w5000-9007199254740991")});
  ASSERT_TRUE(validate_store(at_limit).ok());
  EXPECT_EQ(commit_message(at_limit, "song:a", "pc", {}, 5000), "Wijzigingsklok is vol");
  EXPECT_EQ(commit_message(at_limit, "song:a", "pc", {}, 5001), "ok");

  auto unchecked = fixtures::store_of({make("song:z", "tab:w5000-18446744073709551615")});
  EXPECT_EQ(commit_message(unchecked, "song:a", "pc", {}, 4000), "Wijzigingsklok is vol");
}

// The actors the next commits take, told ahead: those the commits then
// take, the clock and the device part worked out as a commit does; fewer
// where the clock runs out.
TEST(CommitChange, NextCommitActors) {
  const std::string long_device(51, 'd');
  const std::string hashed = crypto::sha256_hex(long_device).substr(0, 50);
  const auto other = make("song:z", "tab:w5000-5");
  EXPECT_EQ(next_commit_actors(fixtures::store_of({other}), "pc", 2, 4000),
            (std::vector<std::string>{"pc:w5000-6", "pc:w5000-7"}));
  EXPECT_EQ(next_commit_actors(fixtures::store_of({other}), long_device, 1, 5001),
            std::vector<std::string>{hashed + ":w5001-0"});
  const auto full = fixtures::store_of({make("song:z", "tab:w5000-9007199254740990")});
  EXPECT_EQ(next_commit_actors(full, "pc", 3, 5000), std::vector<std::string>{"pc:w5000-9007199254740991"});

  auto store = fixtures::store_of({other});
  const auto told = next_commit_actors(store, "pc", 3, 4000);
  std::vector<std::string> taken;
  for (const char* key : {"song:a", "song:b", "song:c"}) {
    const auto made = commit_text(store, key, "pc", "1", {}, 4000);
    ASSERT_TRUE(made.ok());
    taken.push_back(made->actor());
  }
  EXPECT_EQ(told, taken);
}

// A revision made ahead is taken only where it is the one the commit would
// make; else the commit makes its own, the same as without one. The checks
// run either way.
TEST(CommitChange, RevisionMadeAhead) {
  const auto other = make("song:z", "tab:w5000-5");
  const std::string text = R"({"titel":"Een"})";
  const std::string actor = next_commit_actors(fixtures::store_of({other}), "pc", 1, 4000).front();
  const Revision fits = Revision::of_value_text("song:a", actor, {}, text);
  // A change of song:z follows its head; another revision's id is as long
  // as the head's, so that only the parents themselves tell the revision
  // made ahead from the commit's.
  const RevisionIds head = {other.revision_id()};
  const RevisionIds stranger = {make("song:z", "tab:w5000-4").revision_id()};
  const struct {
    const char* name;
    const char* key;
    RevisionIds expected;
    Revision ahead;
    bool taken;
  } cases[] = {
      {"fits", "song:a", {}, fits, true},
      {"another actor", "song:a", {}, Revision::of_value_text("song:a", "pc:w5000-7", {}, text), false},
      {"another key", "song:a", {}, Revision::of_value_text("song:b", actor, {}, text), false},
      {"other parents", "song:a", {}, Revision::of_value_text("song:a", actor, head, text), false},
      {"a longer text", "song:a", {}, Revision::of_value_text("song:a", actor, {}, R"({"titel":"Twee"} )"), false},
      {"fits a change", "song:z", head, Revision::of_value_text("song:z", actor, head, text), true},
      {"other parents as long", "song:z", head, Revision::of_value_text("song:z", actor, stranger, text), false},
  };
  for (const auto& c : cases) {
    auto plain = fixtures::store_of({other});
    const auto without = commit_text(plain, c.key, "pc", text, c.expected, 4000);
    ASSERT_TRUE(without.ok()) << c.name;
    auto store = fixtures::store_of({other});
    const auto made = commit_text(store, c.key, "pc", text, c.expected, 4000, &c.ahead);
    ASSERT_TRUE(made.ok()) << c.name;
    EXPECT_EQ(made->shares_body(c.ahead), c.taken) << c.name;
    EXPECT_EQ(made->revision_id(), without->revision_id()) << c.name;
    EXPECT_EQ(store_to_text(store), store_to_text(plain)) << c.name;
  }
  auto store = fixtures::store_of({other});
  const auto before = store_to_text(store);
  const auto refused = commit_text(store, "song:a", "pc", text, {"0000"}, 4000, &fits);
  EXPECT_EQ(refused.ok() ? "ok" : refused.error().message, stale);
  EXPECT_EQ(store_to_text(store), before);
}

// The device part of the actor: the id itself up to 50 bytes, else the first
// 50 hexadecimal digits of its SHA-256; and device ids must be identities.
TEST(CommitChange, DeviceId) {
  const std::string fifty(50, 'd');
  const std::string fifty_one(51, 'd');
  Store store(std::string(store_format), "lib");
  ASSERT_TRUE(commit_change(store, "song:a", fifty, json::Value(1), {}, 7).ok());
  EXPECT_EQ(only_head(store, "song:a").actor(), fifty + ":w7-0");
  ASSERT_TRUE(commit_change(store, "song:b", fifty_one, json::Value(1), {}, 7).ok());
  EXPECT_EQ(only_head(store, "song:b").actor(), crypto::sha256_hex(fifty_one).substr(0, 50) + ":w7-1");

  for (const auto& device : {std::string(), std::string(101, 'd'), std::string("pc 1"), std::string("pc\xc3\xa9")})
    EXPECT_EQ(commit_message(store, "song:c", device, {}), "Ongeldige apparaatidentiteit") << device;
}

// Refusals of the new revision and of the changed store leave it unchanged.
TEST(CommitChange, RefusedRevisionOrStore) {
  auto store = fixtures::store_of({make("song:b", "pc:w1-0")});
  EXPECT_EQ(commit_message(store, "song a", "pc", {}), "Ongeldige item- of apparaatidentiteit");
  EXPECT_EQ(commit_message(store, "song:a", "pc", {}, 1, json::Value(std::string(65'536, 'x'))), "Revisie is te groot");

  auto broken = store;
  broken.set_item("song:0", {});
  EXPECT_EQ(commit_message(broken, "song:a", "pc", {}), "Leeg historie-item");
  EXPECT_EQ(validate_store(broken).error().message, "Leeg historie-item");
  EXPECT_FALSE(broken.revisions().contains("song:a"));
}

// A device id that makes the actor read as an automatic merge's is judged by
// the history check like any such revision.
TEST(CommitChange, DeviceIdOfAMergeActor) {
  const std::string device = std::string(latest_merge_prefix) + "x";
  Store store(std::string(store_format), "lib");
  EXPECT_EQ(commit_message(store, "song:a", device, {}), "Automatische versie mist voorgangers");
  const auto first = commit_change(store, "song:a", "pc", json::Value(1), {}, 5);
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(commit_message(store, "song:a", device, {*first}),
            "Automatische versie verwijst niet naar de laatste wijziging");
}

// A broken history anywhere in the library stops every commit.
TEST(CommitChange, BrokenHistoryElsewhere) {
  const auto left = make("song:b", "pc:w1-0", {}, json::Value("l"));
  const auto right = make("song:b", "pc:w2-0", {}, json::Value("r"));
  auto store = fixtures::store_of({left, right});
  fixtures::add(store, make("song:b", std::string(latest_merge_prefix) + left.revision_id(),
                            {left.revision_id(), right.revision_id()}, json::Value("l")));
  EXPECT_EQ(commit_message(store, "song:a", "pc", {}), "Automatische versie verwijst niet naar de laatste wijziging");
}

// --- telling whether new items would commit ------------------------------

// An item to commit as new, with a value's text of `value_size` bytes.
struct Planned {
  std::string key;
  std::size_t value_size;
};

std::string value_text_of(std::size_t size) { return '"' + std::string(size - 2, 'x') + '"'; }

std::vector<Planned> items_of(const char* prefix, std::size_t count, std::size_t value_size) {
  std::vector<Planned> items;
  for (std::size_t i = 0; i < count; ++i) {
    char key[32];
    std::snprintf(key, sizeof key, "%s:%05zu", prefix, i);
    items.push_back({key, value_size});
  }
  return items;
}

// The store after each item's commit in turn; none when one is refused.
std::optional<Store> committed(Store store, std::string_view device, const std::vector<Planned>& items,
                               std::uint64_t now = 1000) {
  for (const auto& item : items)
    if (!commit_text(store, item.key, device, value_text_of(item.value_size), {}, now)) return std::nullopt;
  return store;
}

bool told(const Store& store, std::string_view device, const std::vector<Planned>& items, std::uint64_t now = 1000) {
  std::vector<NewItem> planned;
  for (const auto& item : items) planned.push_back({item.key, item.value_size});
  return new_items_would_commit(store, device, planned, now);
}

// What is told without a commit is what the commits do, for each way in
// which one of them is refused.
TEST(NewItemsWouldCommit, AgreesWithTheCommits) {
  const Store empty(std::string(store_format), "lib");
  const auto holding = fixtures::store_of({make("song:b", "pc:w1-0")});
  const auto near_full_clock = fixtures::store_of({make("song:z", "tab:w5000-9007199254740990")});
  auto broken = holding;
  broken.set_item("song:0", {});
  const struct {
    const char* what;
    const Store& store;
    std::string device;
    std::vector<Planned> items;
    std::uint64_t now;
    bool commits;
  } cases[] = {
      {"new items in an empty store", empty, "pc", items_of("song", 3, 10), 1000, true},
      {"new items beside held ones", holding, "pc", {{"song:a", 10}, {"song:c", 10}}, 1000, true},
      {"an item the store holds", holding, "pc", {{"song:a", 10}, {"song:b", 10}}, 1000, false},
      {"a store that fails its check", broken, "pc", {{"song:a", 10}}, 1000, false},
      {"a device that is no identity", empty, "pc 1", items_of("song", 1, 10), 1000, false},
      {"a long device, which stands as its hash", empty, std::string(80, 'd'), items_of("song", 2, 10), 1000, true},
      {"a device that reads as an automatic merge's", empty, std::string(latest_merge_prefix) + "x",
       items_of("song", 1, 10), 1000, false},
      {"a key that is no identity", empty, "pc", {{"song a", 10}}, 1000, false},
      {"the last count of the clock", near_full_clock, "pc", items_of("song", 1, 10), 5000, true},
      {"a clock full at the second item", near_full_clock, "pc", items_of("song", 2, 10), 5000, false},
      {"the wall clock ahead of a full counter", near_full_clock, "pc", items_of("song", 2, 10), 5001, true},
      {"a wall clock past the last clock", empty, "pc", items_of("song", 1, 10), latest_clock.milliseconds + 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(told(c.store, c.device, c.items, c.now), c.commits) << c.what;
    EXPECT_EQ(committed(c.store, c.device, c.items, c.now).has_value(), c.commits) << c.what;
  }
}

// Each limit is reached exactly and then passed by one: a revision's bytes,
// the store text's bytes and the count of revisions.
TEST(NewItemsWouldCommit, UpToEachLimitAndOneOver) {
  const Store empty(std::string(store_format), "lib");
  // The value that makes a revision as large as it may be, measured from a
  // commit of a smaller one.
  const auto small = committed(empty, "pc", {{"song:a", 100}});
  ASSERT_TRUE(small);
  const std::size_t largest_value = 100 + max_revision_bytes - only_head(*small, "song:a").text_size();

  // Values that make the store text as large as it may be, likewise.
  std::vector<Planned> filling = items_of("song", 100, 60'000);
  const auto part_filled = committed(empty, "pc", filling);
  ASSERT_TRUE(part_filled);
  const std::size_t left = max_store_bytes - part_filled->text_size();
  for (auto& item : filling) item.value_size += left / filling.size();
  filling.back().value_size += left % filling.size();
  const auto filled = committed(empty, "pc", filling);
  ASSERT_TRUE(filled);
  ASSERT_EQ(filled->text_size(), max_store_bytes);
  auto overfilled = filling;
  overfilled.front().value_size += 1;

  Store many(std::string(store_format), "lib");
  for (const auto& item : items_of("set", max_store_revisions - 2, 10)) fixtures::add(many, make(item.key, "pc:w1-0"));

  const struct {
    const char* what;
    const Store& store;
    std::vector<Planned> items;
    bool commits;
  } cases[] = {
      {"a revision at its limit", empty, {{"song:a", largest_value}}, true},
      {"a revision a byte over", empty, {{"song:a", largest_value + 1}}, false},
      {"a store text at its limit", empty, filling, true},
      {"a store text a byte over", empty, overfilled, false},
      {"revisions up to their count", many, items_of("song", 2, 10), true},
      {"one revision over", many, items_of("song", 3, 10), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(told(c.store, "pc", c.items), c.commits) << c.what;
    EXPECT_EQ(committed(c.store, "pc", c.items).has_value(), c.commits) << c.what;
  }
}

}  // namespace
}  // namespace core::sync
