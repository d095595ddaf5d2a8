#include "core/sync/store.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.hpp"

namespace core::sync {
namespace {

using fixtures::make;

// Heads are the revisions that no revision names: none for a missing item,
// the newest of a line, both tips of an unjoined fork in ascending order.
TEST(ItemHeads, LineAndFork) {
  const auto base = make("song:a", "pc-1:w1-0");
  const auto left = make("song:a", "pc-1:w2-0", {base.revision_id()}, json::Value("l"));
  const auto right = make("song:a", "pc-2:w2-0", {base.revision_id()}, json::Value("r"));
  const auto line = fixtures::store_of({base, left});
  const auto fork = fixtures::store_of({base, left, right});

  EXPECT_TRUE(item_heads(line.revisions(), "song:b").empty());
  EXPECT_EQ(item_heads(line.revisions(), "song:a"), RevisionIds{left.revision_id()});
  EXPECT_EQ(item_heads(fork.revisions(), "song:a"), (RevisionIds{left.revision_id(), right.revision_id()}));
}

// The store text: fixed member order, items and revisions by key bytes, and
// an empty `revisions` object for a store without items.
TEST(StoreText, OrderAndEmptyStore) {
  EXPECT_EQ(store_to_text(Store("divadi-sync-1", "lib")),
            R"({"format":"divadi-sync-1","library":"lib","revisions":{}})");

  const auto b = make("b", "x", {}, json::Value(2));
  const auto a = make("a", "x", {}, json::Value(1));
  Store store("divadi-sync-1", "l\"ib");
  fixtures::add(store, b);
  fixtures::add(store, a);
  fixtures::file(store, "B", "zz", a);
  const auto expected = R"({"format":"divadi-sync-1","library":"l\"ib","revisions":{"B":{"zz":)" + revision_to_text(a) +
                        R"(},"a":{")" + a.revision_id() + "\":" + revision_to_text(a) + R"(},"b":{")" +
                        b.revision_id() + "\":" + revision_to_text(b) + "}}}";
  EXPECT_EQ(store_to_text(store), expected);
}

// The store's size is counted from keys and ids as its text writes them,
// escapes included, whichever way an item got there: a new item's first
// head, a later head, an item replaced whole, a head taken back.
TEST(StoreFacts, SizeCountsKeysAsWritten) {
  for (const std::string& key :
       std::initializer_list<std::string>{"song:a", "song:\"q\"", "song:\\", "song:\x01", "song:\xc3\xa9"}) {
    Store store("divadi-sync-1", "lib");
    const auto check = [&](const char* step) {
      EXPECT_EQ(store.text_size(), store_to_text(store).size()) << key << " " << step;
    };
    const auto first = make(key, "pc:w1-0");
    ASSERT_TRUE(store.add_head(key, first));
    check("first head");
    const auto second = make(key, "pc:w2-0", {first.revision_id()}, json::Value("b"));
    ASSERT_TRUE(store.add_head(key, second));
    check("second head");
    store.take_back_head(key, second.revision_id());
    check("taken back");
    fixtures::file(store, key, "id\"" + key, second);
    check("filed under an escaped id");
    store.take_back_head(key, "id\"" + key);
    check("escaped id taken back");
    store.take_back_head(key, first.revision_id());
    check("emptied");
  }
}

// What the store keeps beside its revisions follows every replacement and
// removal: size, count, the first failing item and the greatest clock.
TEST(StoreFacts, FollowChanges) {
  Store store("divadi-sync-1", "lib");
  const auto first = make("song:a", "pc:w100-2");
  const auto later = make("song:b", "pc:w300-0");
  fixtures::add(store, first);
  fixtures::add(store, later);
  EXPECT_EQ(store.revision_count(), 2u);
  EXPECT_EQ(store.greatest_clock().value(), (ChangeClock{300, 0}));
  EXPECT_EQ(store.first_item_failure(), nullptr);

  store.set_item("song:0", {});
  ASSERT_NE(store.first_item_failure(), nullptr);
  EXPECT_EQ(store.first_item_failure()->message, "Leeg historie-item");
  EXPECT_EQ(store.text_size(), store_to_text(store).size());

  const auto removed = store.remove_item("song:b");
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(removed->size(), 1u);
  EXPECT_EQ(store.greatest_clock().value(), (ChangeClock{100, 2}));
  EXPECT_FALSE(store.remove_item("song:b").has_value());
  EXPECT_EQ(store.revision_count(), 1u);
  EXPECT_EQ(store.text_size(), store_to_text(store).size());

  fixtures::file(store, "song:c", "p", make("song:c", "pc:w1-0", {"missing"}));
  EXPECT_EQ(store.greatest_clock().error().message, "Onvolledige revisiehistorie");
}

// The one head a store keeps with an item follows a commit's new head, a
// head taken back, a fork and an item replaced whole, while a copy made
// before keeps its own; a head filed under another id than its own is
// listed by the id it is filed under.
TEST(StoreFacts, SoleHeadFollowsChanges) {
  const auto base = make("song:a", "pc-1:w1-0");
  const auto left = make("song:a", "pc-1:w2-0", {base.revision_id()}, json::Value("l"));
  const auto right = make("song:a", "pc-2:w2-0", {base.revision_id()}, json::Value("r"));
  const auto head_id = [](const Store& store) {
    const Revision* head = store.sole_head("song:a");
    return head != nullptr ? head->revision_id() : std::string("none");
  };
  Store store("divadi-sync-1", "lib");
  EXPECT_EQ(head_id(store), "none");
  ASSERT_TRUE(store.add_head("song:a", base));
  const Store before = store;
  ASSERT_TRUE(store.add_head("song:a", left));
  EXPECT_EQ(head_id(store), left.revision_id());
  EXPECT_EQ(head_id(before), base.revision_id());
  EXPECT_TRUE(before.has_heads("song:a", {base.revision_id()}));
  EXPECT_FALSE(before.has_heads("song:a", {left.revision_id()}));
  store.take_back_head("song:a", left.revision_id());
  EXPECT_EQ(head_id(store), base.revision_id());

  fixtures::add(store, left);
  fixtures::add(store, right);
  EXPECT_EQ(head_id(store), "none");
  EXPECT_TRUE(store.has_heads("song:a", {left.revision_id(), right.revision_id()}));
  store.set_item("song:a", {{"zz", base}});
  EXPECT_EQ(head_id(store), base.revision_id());
  EXPECT_TRUE(store.has_heads("song:a", {"zz"}));
  EXPECT_FALSE(store.has_heads("song:a", {base.revision_id()}));

  std::vector<std::string> walked;
  fixtures::add(store, make("song:b", "pc-1:w3-0"));
  fixtures::add(store, make("take:c", "pc-1:w3-0"));
  store.for_each_sole_head("song:", [&](std::string_view key, const Revision* head) {
    walked.push_back(std::string(key) + (head != nullptr ? "+" : "-"));
  });
  EXPECT_EQ(walked, (std::vector<std::string>{"song:a+", "song:b+"}));
}

}  // namespace
}  // namespace core::sync
