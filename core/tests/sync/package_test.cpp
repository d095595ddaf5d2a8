/*
 * Checks that a store's written forms agree with each other and survive being read back. Stores
 * built from fixtures or random histories go through the export functions and, for some, through
 * package_from_text or package_from_value; most results are compared as whole texts, so member
 * order and escapes count as well as content. The reading tests start from handwritten texts
 * instead and look at what is accepted and which revisions come out. The tests share only the
 * builder of the sample store and keep no state between them.
 */
#include "core/sync/package.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/json/canonical.hpp"
#include "core/tests/sync/item_values.hpp"
#include "core/tests/sync/random_history.hpp"

namespace core::sync {
namespace {

using namespace fixtures;

Store sample_store() {
  Store store(std::string(store_format), "lib-1");
  put(store, "song:" + std::string(song_id), song_value());
  // The deletion has no parents and a null value, which keeps its text short enough to be spelled
  // out in full in TwoForms.
  put(store, "foo:1", std::nullopt);
  return store;
}

// Both forms hold the same content; only their member order differs.
TEST(Package, TwoForms) {
  const Store store = sample_store();
  const std::string text = export_text(store);
  const json::Value value = export_package(store);
  EXPECT_EQ(json::Value::parse(text), value);
  // This also needs sample content without spaces, since a space inside a string value would be
  // found just the same.
  EXPECT_EQ(text.find(' '), std::string::npos);
  EXPECT_NE(text.find(R"({"id":"foo:1","actor":"dev:w1-0","parents":[],"value":null})"), std::string::npos);
  EXPECT_NE(json::canonical_text(value).find(R"({"actor":"dev:w1-0","id":"foo:1","parents":[],"value":null})"),
            std::string::npos);
  EXPECT_EQ(export_text(Store(std::string(store_format), "leeg")),
            R"({"format":"divadi-sync-1","library":"leeg","revisions":{}})");
}

// The value form's text, made from the kept texts, is the value written out
// byte for byte: keys past ASCII and with escapes, deletions, items of
// several revisions.
TEST(Package, ValueTextIsTheValueWrittenOut) {
  EXPECT_EQ(export_value_text(sample_store()), json::canonical_text(export_package(sample_store())));
  const Store empty(std::string(store_format), "leeg");
  EXPECT_EQ(export_value_text(empty), json::canonical_text(export_package(empty)));
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    RandomHistory random(seed);
    Store store(std::string(store_format), "lib \"\xC3\xA9\"");
    for (int i = 0; i < 40; ++i) {
      // Forty draws from sixty numbers will often repeat a key, so set_item is also called for
      // items the store already holds. One key in five or so ends in a two-byte character, a
      // backslash and a quote, which need escaping.
      const std::string key = "song:" + std::to_string(random.below(60)) + (random.chance(20) ? "\xC3\xA9\\\"" : "");
      ItemRevisions item;
      random.grow(key, item, 1 + random.below(3));
      store.set_item(key, std::move(item));
    }
    EXPECT_EQ(export_value_text(store), json::canonical_text(export_package(store)));
  }
}

// Text read back and written again is byte for byte the same; the value
// form reads back to the same store.
TEST(Package, ReadBack) {
  const Store store = sample_store();
  const std::string text = export_text(store);
  const auto from_text = package_from_text(text);
  ASSERT_TRUE(from_text.ok());
  EXPECT_EQ(export_text(*from_text), text);
  const auto from_value = package_from_value(export_package(store));
  ASSERT_TRUE(from_value.ok());
  EXPECT_EQ(export_text(*from_value), text);
}

// The reading rules of foreign texts.
TEST(Package, ReadingRules) {
  // Names the same parent twice and leaves out the value; the checks after the table show what
  // becomes of both.
  const std::string rev = R"({"id":"foo:1","actor":"a","parents":["p","p"]})";
  // An object may leave out its value but not its parents, while a revision written as an array
  // needs all four places. The revisions are filed under "r", which is not their hash, so reading
  // alone does not compare ids.
  const struct {
    std::string text;
    bool ok;
  } cases[] = {
      {R"({"format":"f","library":"l","revisions":{},"extra":[1]})", true},
      {R"({"format":"f","format":"f","library":"l","revisions":{}})", false},
      {R"(["f","l",{}])", true},
      {R"(["f","l"])", false},
      {R"({"format":"f","library":"l","revisions":{"foo:1":{"r":)" + rev + "}}}", true},
      {R"({"format":"f","library":"l","revisions":{"foo:1":{"r":["foo:1","a",[]]}}})", false},
      {R"({"format":"f","library":"l","revisions":{"foo:1":{"r":["foo:1","a",[],null]}}})", true},
      {R"({"format":"f","library":"l","revisions":{"foo:1":{"r":{"id":"foo:1","actor":"a","parents":null}}}})", false},
      {R"({"format":"f","library":"l","revisions":{"foo:1":{"r":{"id":"foo:1","actor":"a"}}}})", false},
      {R"({"format":"f","library":"l","revisions":{}} x)", false},
      {"", false},
      {" \n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(package_from_text(c.text).ok(), c.ok) << c.text;
  const auto read = package_from_text(R"({"format":"f","library":"l","revisions":{"foo:1":{"r":)" + rev + "}}}");
  const auto& revision = read->revisions().find("foo:1")->second.find("r")->second;
  EXPECT_EQ(revision.parents().size(), 1u);
  EXPECT_EQ(revision.value(), nullptr);
}

// A repeated item key keeps only the later item's revisions.
TEST(Package, RepeatedItemKeepsLater) {
  const auto read = package_from_text(
      R"({"format":"f","library":"l","revisions":{"foo:1":{"a":["foo:1","x",[],1]},"foo:1":{"b":["foo:1","y",[],2]}}})");
  ASSERT_TRUE(read.ok());
  const auto& item = read->revisions().find("foo:1")->second;
  // The two revisions have different ids, so merging the repeated items would give a size of two
  // here.
  ASSERT_EQ(item.size(), 1u);
  EXPECT_EQ(item.begin()->first, "b");
}

}  // namespace
}  // namespace core::sync
