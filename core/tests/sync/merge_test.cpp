#include "core/sync/merge.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/sync/store_check.hpp"
#include "fixtures.hpp"
#include "random_history.hpp"

namespace core::sync {
namespace {

using fixtures::make;

std::string merge_actor(const std::string& id) { return std::string(latest_merge_prefix) + id; }

const Revision& only_head(const Store& store, std::string_view key) {
  const auto heads = item_heads(store.revisions(), key);
  EXPECT_EQ(heads.size(), 1u) << key;
  return store.revisions().find(key)->second.at(*heads.begin());
}

// A two-way fork gets one latest-merge revision whose text and id were
// worked out by hand (Python's hashlib over the canonical text).
TEST(MergeStore, GoldenTwoWayFork) {
  const auto base = make("song:a", "pc-1:w50-0", {}, json::Value("basis"));
  const auto left = make("song:a", "pc-1:w100-0", {base.revision_id()}, json::Value("een"));
  const auto right = make("song:a", "pc-2:w200-0", {base.revision_id()}, json::Value("twee"));
  ASSERT_EQ(base.revision_id(), "1ec7b71e17e194c8b4a8a4536ac47353aa17e8a1a88183790fdd27740194fcb7");
  ASSERT_EQ(left.revision_id(), "7b65e7c954ebc16b4e7ef26caba4e663c3e3f4c7f2c6618dd08191b1defa4d47");
  ASSERT_EQ(right.revision_id(), "76953151ca2ac815feea0ec6a4fa41ba23f00e8c0db13873bdcc410e6afac7fa");
  auto store = fixtures::store_of({base, left, right});

  ASSERT_EQ(merge_store(store).value(), 1u);
  const auto& merge = only_head(store, "song:a");
  EXPECT_EQ(revision_id(merge), "91bf5db05a664c686b9092e183426049c38e34c2b965bbe7ae5a64c1ba43a8f6");
  EXPECT_EQ(
      revision_to_text(merge),
      R"({"id":"song:a","actor":"divadi-latest-merge-1:h76953151ca2ac815feea0ec6a4fa41ba23f00e8c0db13873bdcc410e6afac7fa",)"
      R"("parents":["76953151ca2ac815feea0ec6a4fa41ba23f00e8c0db13873bdcc410e6afac7fa",)"
      R"("7b65e7c954ebc16b4e7ef26caba4e663c3e3f4c7f2c6618dd08191b1defa4d47"],"value":"twee"})");
  EXPECT_TRUE(validate_store(store).ok());
}

// On equal clocks the head with the greater revision id gives the value.
TEST(MergeStore, EqualClocksGreaterIdWins) {
  const auto a = make("song:a", "pc:w100-0", {}, json::Value("a"));
  const auto b = make("song:a", "tab:w100-0", {}, json::Value("b"));
  const auto& winner = a.revision_id() > b.revision_id() ? a : b;
  auto store = fixtures::store_of({a, b});
  ASSERT_EQ(merge_store(store).value(), 1u);
  EXPECT_EQ(only_head(store, "song:a").actor(), merge_actor(winner.revision_id()));
  EXPECT_EQ(*only_head(store, "song:a").value(), *winner.value());
}

// 65 heads take two passes: the 64 smallest ids first, then the greatest
// with the first merge revision; the latest change, a deletion, wins.
TEST(MergeStore, SixtyFiveHeads) {
  Store store(std::string(store_format), "lib");
  for (int i = 0; i < 64; ++i)
    fixtures::add(store, make("song:a", "pc:w" + std::to_string(i) + "-0", {}, json::Value(i)));
  const auto latest = make("song:a", "pc:w999-0", {}, std::nullopt);
  fixtures::add(store, latest);
  const auto heads = item_heads(store.revisions(), "song:a");
  ASSERT_EQ(heads.size(), 65u);

  ASSERT_EQ(merge_store(store).value(), 2u);
  const auto& second = only_head(store, "song:a");
  EXPECT_EQ(second.value(), nullptr);
  EXPECT_EQ(second.actor(), merge_actor(latest.revision_id()));
  ASSERT_EQ(second.parents().size(), 2u);
  ASSERT_TRUE(second.parents().contains(*heads.rbegin()));
  const auto first_id =
      *second.parents().begin() == *heads.rbegin() ? *second.parents().rbegin() : *second.parents().begin();
  EXPECT_EQ(store.revisions().at("song:a").at(first_id).parents(), RevisionIds(heads.begin(), std::prev(heads.end())));
}

// Without forks a merge adds nothing.
TEST(MergeStore, NothingToMerge) {
  const auto a = make("song:a", "pc:w1-0");
  auto store = fixtures::store_of({a, make("song:a", "pc:w2-0", {a.revision_id()}), make("song:b", "pc:w1-0")});
  const auto before = store_to_text(store);
  EXPECT_EQ(merge_store(store).value(), 0u);
  EXPECT_EQ(store_to_text(store), before);
}

// An item whose merge revision would be too large keeps its heads, and the
// other items are merged; the next merge leaves it alike.
TEST(MergeStore, TooLargeMergeLeavesThatItem) {
  const auto big = [](const char* actor, char fill) {
    return make("song:a", actor, {}, json::Value(std::string(65'400, fill)));
  };
  const auto left = big("pc:w1-0", 'l');
  const auto right = big("tab:w2-0", 'r');
  ASSERT_LE(left.text_size(), 65'536u);
  auto store = fixtures::store_of(
      {left, right, make("song:b", "pc:w1-0", {}, json::Value(1)), make("song:b", "tab:w2-0", {}, json::Value(2))});

  ASSERT_EQ(merge_store(store).value(), 1u);
  EXPECT_EQ(item_heads(store.revisions(), "song:a").size(), 2u);
  EXPECT_EQ(*only_head(store, "song:b").value(), json::Value(2));
  EXPECT_TRUE(validate_store(store).ok());
  const auto after = store_to_text(store);
  EXPECT_EQ(merge_store(store).value(), 0u);
  EXPECT_EQ(store_to_text(store), after);
}

// The join takes the union, refuses another library or a different revision
// under a known id, and a failed join changes nothing.
TEST(CheckSameLibrary, Union) {
  const auto a = make("song:a", "pc:w1-0");
  const auto b = make("song:b", "tab:w1-0");
  auto mine = fixtures::store_of({a});
  const auto theirs = fixtures::store_of({a, b});
  ASSERT_EQ(check_same_library(mine, theirs).value(), 1u);
  EXPECT_EQ(store_to_text(mine), store_to_text(theirs));
  EXPECT_EQ(check_same_library(mine, theirs).value(), 0u);

  // A store without items (a device's first sync) takes the incoming whole.
  Store first(std::string(store_format), "lib-1");
  ASSERT_EQ(check_same_library(first, theirs).value(), 2u);
  EXPECT_EQ(store_to_text(first), store_to_text(theirs));
  EXPECT_EQ(first.revision_count(), 2u);

  const auto before = store_to_text(mine);
  EXPECT_EQ(check_same_library(mine, fixtures::store_of({b}, "lib-2")).error().message,
            "Bibliotheken horen niet bij elkaar");
  auto broken = theirs;
  broken.set_item("song:c", {});
  EXPECT_EQ(check_same_library(mine, broken).error().message, "Leeg historie-item");
  EXPECT_EQ(store_to_text(mine), before);
  Store still_empty(std::string(store_format), "lib-1");
  EXPECT_EQ(check_same_library(still_empty, broken).error().message, "Leeg historie-item");
  EXPECT_EQ(check_same_library(still_empty, fixtures::store_of({b}, "lib-2")).error().message,
            "Bibliotheken horen niet bij elkaar");
  EXPECT_TRUE(still_empty.revisions().empty());
}

// Values that only a program can make (a float that is not finite) write as
// null: the same id, a different revision, refused.
TEST(CheckSameLibrary, SameIdDifferentRevision) {
  const auto null_in_array = make("song:a", "pc:w1-0", {}, json::Value::array({nullptr}));
  const auto nan_in_array = make("song:a", "pc:w1-0", {}, json::Value::array({std::nan("")}));
  ASSERT_EQ(null_in_array.revision_id(), nan_in_array.revision_id());
  auto mine = fixtures::store_of({null_in_array});
  const auto before = store_to_text(mine);
  EXPECT_EQ(check_same_library(mine, fixtures::store_of({nan_in_array})).error().message,
            "Revisieconflict bij dezelfde hash");
  EXPECT_EQ(store_to_text(mine), before);
}

// Copies of one large store share most of what they hold, and the join
// still sees the one item in which a copy differs.
TEST(CheckSameLibrary, CopiesOfALargeStore) {
  const auto null_in_array = make("song:a", "pc:w1-0", {}, json::Value::array({nullptr}));
  const auto nan_in_array = make("song:a", "pc:w1-0", {}, json::Value::array({std::nan("")}));
  Store mine(std::string(store_format), "lib");
  for (int i = 0; i < 1'000; ++i) fixtures::add(mine, make("song:m" + std::to_string(i), "pc:w1-0"));
  fixtures::add(mine, null_in_array);
  const auto before = store_to_text(mine);

  auto same_id = mine;
  same_id.set_item("song:a", ItemRevisions{{nan_in_array.revision_id(), nan_in_array}});
  EXPECT_EQ(check_same_library(mine, same_id).error().message, "Revisieconflict bij dezelfde hash");
  EXPECT_EQ(store_to_text(mine), before);

  auto one_more = mine;
  fixtures::add(one_more, make("song:m500x", "tab:w1-0"));
  EXPECT_EQ(check_same_library(mine, Store(mine)).value(), 0u);
  ASSERT_EQ(check_same_library(mine, one_more).value(), 1u);
  EXPECT_EQ(store_to_text(mine), store_to_text(one_more));
}

// A union beyond the store limits is refused as a whole.
TEST(CheckSameLibrary, UnionOverTheLimits) {
  Store mine(std::string(store_format), "lib");
  Store theirs(std::string(store_format), "lib");
  for (int i = 0; i < 6'000; ++i) {
    fixtures::add(mine, make("song:m" + std::to_string(i), "pc:w1-0"));
    fixtures::add(theirs, make("song:t" + std::to_string(i), "pc:w1-0"));
  }
  const auto before = store_to_text(mine);
  EXPECT_EQ(check_same_library(mine, theirs).error().message, "Onbekend of te groot synchronisatiepakket");
  EXPECT_EQ(store_to_text(mine), before);
  EXPECT_TRUE(validate_store(mine).ok());
}

// A random library: forked histories, some of them merged once on the way
// and changed again afterwards.
Store random_library(fixtures::RandomHistory& random) {
  Store library(std::string(store_format), "lib");
  const int items = 1 + random.below(5);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < items; ++i) {
      const auto key = "song:" + std::to_string(i);
      const auto existing = library.revisions().find(key);
      ItemRevisions item = existing == library.revisions().end() ? ItemRevisions{} : existing->second;
      random.grow(key, item, 1 + random.below(8));
      library.set_item(key, std::move(item));
    }
    if (round == 0 && random.chance(50)) {
      EXPECT_TRUE(merge_store(library).ok());
    }
  }
  EXPECT_TRUE(validate_store(library).ok());
  return library;
}

// Splits the library into `count` packages, each revision into one of them
// together with its ancestors, so that every package is a whole store.
std::vector<Store> packages_of(const Store& library, int count, fixtures::RandomHistory& random) {
  std::vector<Store> out(count, Store(library.format(), library.library()));
  for (const auto& [key, item] : library.revisions()) {
    std::vector<ItemRevisions> parts(count);
    for (const auto& [id, revision] : item) {
      auto& part = parts[random.below(count)];
      std::vector<std::string> todo{id};
      while (!todo.empty()) {
        const auto at = todo.back();
        todo.pop_back();
        const auto& r = item.at(at);
        if (!part.emplace(at, r).second) continue;
        todo.insert(todo.end(), r.parents().begin(), r.parents().end());
      }
    }
    for (int i = 0; i < count; ++i)
      if (!parts[i].empty()) out[i].set_item(key, std::move(parts[i]));
  }
  return out;
}

Store joined_in_order(const std::vector<Store>& packages, std::vector<int> order) {
  Store device(packages.front().format(), packages.front().library());
  for (const int i : order) EXPECT_TRUE(check_same_library(device, packages[i]).ok());
  return device;
}

// Two devices that take the same revisions in different orders and merge
// them make byte-identical stores; exchanging the results adds nothing.
TEST(MergeStore, DevicesConverge) {
  for (std::uint64_t seed = 1; seed <= 150; ++seed) {
    fixtures::RandomHistory random(seed);
    const auto library = random_library(random);
    const int count = 2 + random.below(3);
    const auto packages = packages_of(library, count, random);
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[i] = i;
    auto a = joined_in_order(packages, order);
    std::shuffle(order.begin(), order.end(), random.engine());
    auto b = joined_in_order(packages, order);
    ASSERT_EQ(store_to_text(a), store_to_text(library)) << seed;

    const auto made = merge_store(a);
    ASSERT_TRUE(made.ok()) << seed;
    ASSERT_EQ(merge_store(b).value(), *made) << seed;
    ASSERT_EQ(store_to_text(a), store_to_text(b)) << seed;
    for (const auto& [key, item] : a.revisions()) ASSERT_EQ(heads(item).size(), 1u) << seed << " " << key;

    EXPECT_EQ(check_same_library(a, b).value(), 0u) << seed;
    EXPECT_EQ(check_same_library(b, a).value(), 0u) << seed;
    EXPECT_EQ(merge_store(a).value(), 0u) << seed;
    EXPECT_EQ(store_to_text(a), store_to_text(b)) << seed;
  }
}

}  // namespace
}  // namespace core::sync
