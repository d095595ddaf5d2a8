#include "core/sync/store_check.hpp"

#include <gtest/gtest.h>

#include "core/sync/revision_check.hpp"
#include "fixtures.hpp"

namespace core::sync {
namespace {

using fixtures::make;

constexpr auto refused = "Onbekend of te groot synchronisatiepakket";
constexpr auto altered = "Onvolledige of gewijzigde revisiehistorie";
constexpr auto bad_identity = "Ongeldige item- of apparaatidentiteit";

std::string store_message(const Store& store) {
  const auto checked = validate_store(store);
  return checked.ok() ? "ok" : checked.error().message;
}

// A revision whose canonical text is exactly `bytes` long.
Revision revision_of_size(std::string item, std::size_t bytes) {
  const auto bare = make(item, "pc:w1-0", {}, json::Value(""));
  return make(std::move(item), "pc:w1-0", {}, json::Value(std::string(bytes - bare.text_size(), 'x')));
}

// Format tag and library id, at their limits.
TEST(ValidateStore, FormatAndLibrary) {
  const struct {
    std::string format;
    std::string library;
    const char* message;
  } cases[] = {
      {"divadi-sync-1", "l", "ok"},
      {"divadi-sync-1", std::string(100, 'l'), "ok"},
      {"divadi-sync-1", "bibliotheek \xc3\xa9\xc3\xa9n", "ok"},
      {"divadi-sync-1", std::string(101, 'l'), refused},
      {"divadi-sync-1", "", refused},
      {"divadi-sync-2", "l", refused},
      {"divadi-sync-1 ", "l", refused},
  };
  for (const auto& c : cases) EXPECT_EQ(store_message(Store(c.format, c.library)), c.message) << c.format << c.library;
}

// 10,000 revisions pass and 10,001 do not.
TEST(ValidateStore, RevisionCountLimit) {
  Store store(std::string(store_format), "lib");
  for (int i = 0; i < 10'000; ++i) fixtures::add(store, make("song:" + std::to_string(i), "pc:w1-0"));
  EXPECT_EQ(store_message(store), "ok");
  fixtures::add(store, make("song:x", "pc:w1-0"));
  EXPECT_EQ(store.revision_count(), 10'001u);
  EXPECT_EQ(store_message(store), refused);
}

// A store text of exactly 6,291,456 bytes passes, one byte more does not.
TEST(ValidateStore, TextSizeLimit) {
  Store store(std::string(store_format), "lib");
  int n = 0;
  while (store.text_size() + 70'000 < max_store_bytes)
    fixtures::add(store, revision_of_size("song:" + std::to_string(n++), 60'000));
  // An item adds its key, an id, punctuation and its revision text.
  const auto probe = revision_of_size("song:last", 1'000);
  auto sized = store;
  fixtures::add(sized, probe);
  const auto per_item = sized.text_size() - store.text_size() - probe.text_size();
  const auto last_size = max_store_bytes - store.text_size() - per_item;
  fixtures::add(store, revision_of_size("song:last", last_size));
  ASSERT_EQ(store_to_text(store).size(), max_store_bytes);
  EXPECT_EQ(store_message(store), "ok");

  const auto bigger = revision_of_size("song:last", last_size + 1);
  store.set_item("song:last", {{bigger.revision_id(), bigger}});
  ASSERT_EQ(store_to_text(store).size(), max_store_bytes + 1);
  EXPECT_EQ(store_message(store), refused);
}

// The revision limits: 64 KiB of text and 64 parents pass, one more fails.
TEST(ValidateStore, RevisionLimits) {
  EXPECT_EQ(store_message(fixtures::store_of({revision_of_size("song:a", max_revision_bytes)})), "ok");
  EXPECT_EQ(store_message(fixtures::store_of({revision_of_size("song:a", max_revision_bytes + 1)})),
            "Revisie is te groot");

  Store store(std::string(store_format), "lib");
  RevisionIds parents;
  for (int i = 0; i < 65; ++i) {
    const auto root = make("song:a", "pc:w1-0", {}, json::Value(i));
    fixtures::add(store, root);
    parents.insert(root.revision_id());
  }
  auto sixty_four = parents;
  sixty_four.erase(sixty_four.begin());
  auto with_64 = store;
  fixtures::add(with_64, make("song:a", "pc:w2-0", sixty_four));
  EXPECT_EQ(store_message(with_64), "ok");
  fixtures::add(store, make("song:a", "pc:w2-0", parents));
  EXPECT_EQ(store_message(store), "Revisie is te groot");
}

// Item keys and actors: 1 to 100 identity characters.
TEST(ValidateStore, Identities) {
  const std::string longest(100, 'k');
  const struct {
    std::string key;
    std::string actor;
    const char* message;
  } cases[] = {
      {longest, "pc:w1-0", "ok"},
      {"song:a", std::string(100, '_'), "ok"},
      {longest + "k", "pc:w1-0", bad_identity},
      {"", "pc:w1-0", bad_identity},
      {"song:a", "", bad_identity},
      {"song a", "pc:w1-0", bad_identity},
      {"song:a", "pc.1:w1-0", bad_identity},
      {"song:\xc3\xa9", "pc:w1-0", bad_identity},
      {"song:a", std::string(101, 'a'), bad_identity},
  };
  for (const auto& c : cases)
    EXPECT_EQ(store_message(fixtures::store_of({make(c.key, c.actor)})), c.message) << c.key << " " << c.actor;
}

// How a revision is filed: under its own item, under its own id, with its
// parents in the same item; and an item must hold revisions.
TEST(ValidateStore, Filing) {
  const auto a = make("song:a", "pc:w1-0");
  const auto b = make("song:b", "pc:w1-0");
  const auto child_of_b = make("song:a", "pc:w2-0", {b.revision_id()});
  Store empty_item = fixtures::store_of({a});
  empty_item.set_item("song:0", {});
  Store wrong_item = fixtures::store_of({a});
  fixtures::file(wrong_item, "song:c", b.revision_id(), b);
  Store wrong_id = fixtures::store_of({b});
  fixtures::file(wrong_id, "song:a", std::string(64, 'a'), a);
  Store foreign_parent = fixtures::store_of({a, b, child_of_b});
  Store each_other(std::string(store_format), "lib");
  fixtures::file(each_other, "song:a", "x", make("song:a", "pc:w1-0", {"y"}));
  fixtures::file(each_other, "song:a", "y", make("song:a", "pc:w1-0", {"x"}));

  EXPECT_EQ(store_message(empty_item), "Leeg historie-item");
  EXPECT_EQ(store_message(wrong_item), altered);
  EXPECT_EQ(store_message(wrong_id), altered);
  EXPECT_EQ(store_message(foreign_parent), altered);
  EXPECT_EQ(store_message(each_other), altered);
  EXPECT_EQ(store_message(Store(std::string(store_format), "lib")), "ok");
}

// The first failing item in key order gives the message, and a history
// fault is passed on unchanged.
TEST(ValidateStore, FirstItemInKeyOrder) {
  const auto left = make("song:b", "pc:w1-0", {}, json::Value("l"));
  const auto right = make("song:b", "pc:w2-0", {}, json::Value("r"));
  const auto bad_merge = make("song:b", std::string(latest_merge_prefix) + left.revision_id(),
                              {left.revision_id(), right.revision_id()}, json::Value("l"));
  auto store = fixtures::store_of({left, right, bad_merge});
  EXPECT_EQ(store_message(store), "Automatische versie verwijst niet naar de laatste wijziging");
  store.set_item("song:c", {});
  EXPECT_EQ(store_message(store), "Automatische versie verwijst niet naar de laatste wijziging");
  store.set_item("song:a", {});
  EXPECT_EQ(store_message(store), "Leeg historie-item");
}

// Clocks beyond the year 9999 or past 2^53 - 1 counts refuse the store with
// its own message, before the history check would call the clock full.
TEST(ValidateStore, ClockRange) {
  const struct {
    const char* actor;
    const char* message;
  } cases[] = {
      {"pc:w253402300799999-9007199254740991", "ok"},
      {"pc:w253402300800000-0", refused},
      {"pc:w0-9007199254740992", refused},
      {"pc:w18446744073709551615-18446744073709551615", refused},
      {"pc:wnot-a-clock", "ok"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(store_message(fixtures::store_of({make("song:a", c.actor)})), c.message) << c.actor;

  const auto full = make("song:a", "pc:w5-18446744073709551615");
  EXPECT_EQ(store_message(fixtures::store_of({full, make("song:a", "pc:w1-0", {full.revision_id()})})), refused);
}

}  // namespace
}  // namespace core::sync
