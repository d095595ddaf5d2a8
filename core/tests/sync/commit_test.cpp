#include "core/sync/commit.hpp"

#include <gtest/gtest.h>

#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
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

}  // namespace
}  // namespace core::sync
