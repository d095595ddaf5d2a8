#include "core/sync/revision.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/sync/store.hpp"
#include "fixtures.hpp"
#include "random_history.hpp"

namespace core::sync {
namespace {

using fixtures::make;

// The canonical texts below were written by hand from the text rules, and
// their SHA-256 computed apart from this code (Python's hashlib).
constexpr const char* first_text =
    R"({"id":"song:a","actor":"pc-1:w25-0","parents":[],"value":{"bpm":120,"title":"Hallo"}})";
constexpr const char* first_id = "703b9624fa683b6a003f7df186e95d262eebd6cd1b4fa381cb333a5aa10b3e59";
constexpr const char* deletion_text =
    R"({"id":"song:a","actor":"pc-1:w30-0","parents":["703b9624fa683b6a003f7df186e95d262eebd6cd1b4fa381cb333a5aa10b3e59"],"value":null})";
constexpr const char* deletion_id = "9dacd127d8ee820f5dfaa69d15f0b58ad3bd6c1c066d53209ed9cea4c3368d4b";
constexpr const char* forms_text =
    "{\"id\":\"set:b\",\"actor\":\"tablet_2:w1700000000000-3\",\"parents\":[],\"value\":{\"a\":[1e+16,-0.0,1.5e-7,"
    "100.0,-7],\"s\":\"a\\\"b\\\\c\\n\\u0001/\xc3\xa9\"}}";
constexpr const char* forms_id = "809af6b438466096ea59ccd62601d107c1a725650de263df9eef63846d03ba28";

// Revision ids are the SHA-256 of the canonical text: fixed revisions give
// the ids worked out by hand, and the text has the fixed member order.
TEST(RevisionId, GoldenRevisions) {
  const auto first = make("song:a", "pc-1:w25-0", {}, json::Value{{"title", "Hallo"}, {"bpm", 120}});
  const auto deletion = make("song:a", "pc-1:w30-0", {first_id}, std::nullopt);
  json::Value forms{{"s", "a\"b\\c\n\x01/\xc3\xa9"}, {"a", json::Value::array({1e16, -0.0, 1.5e-7, 100.0, -7})}};
  const auto with_forms = make("set:b", "tablet_2:w1700000000000-3", {}, forms);

  EXPECT_EQ(revision_to_text(first), first_text);
  EXPECT_EQ(revision_id(first), first_id);
  EXPECT_EQ(revision_to_text(deletion), deletion_text);
  EXPECT_EQ(revision_id(deletion), deletion_id);
  EXPECT_EQ(revision_to_text(with_forms), forms_text);
  EXPECT_EQ(revision_id(with_forms), forms_id);
  EXPECT_EQ(first.text_size(), std::string_view(first_text).size());
}

// The cached id and size are those of the text written now, for every shape.
TEST(RevisionId, CachedFactsMatchTheText) {
  for (const auto& revision : {make("a", "b"), make("song:x", "d:w1-2", {"p2", "p1"}, json::Value::array()),
                               make("k", "\xc3\xa9", {}, json::Value{{"z", nullptr}, {"a", -0.5}})}) {
    const auto text = revision_to_text(revision);
    EXPECT_EQ(revision.revision_id(), crypto::sha256_hex(text));
    EXPECT_EQ(revision.text_size(), text.size());
  }
}

// A null value and no value are one revision: both are written as null.
TEST(RevisionId, NullValueIsNoValue) {
  const auto none = make("song:a", "pc-1:w1-0", {}, std::nullopt);
  const auto null = make("song:a", "pc-1:w1-0", {}, json::Value(nullptr));
  EXPECT_EQ(null.value(), nullptr);
  EXPECT_EQ(revision_id(none), revision_id(null));
  EXPECT_TRUE(same_value(none, null));
}

// Value equality follows the number kinds: 1 and 1.0 differ, a deletion only
// equals a deletion.
TEST(RevisionValue, Equality) {
  EXPECT_FALSE(same_value(make("a", "b", {}, json::Value(1)), make("a", "b", {}, json::Value(1.0))));
  EXPECT_TRUE(same_value(make("a", "b", {}, json::Value{{"x", 1}}), make("c", "d", {}, json::Value{{"x", 1u}})));
  EXPECT_FALSE(same_value(make("a", "b", {}, std::nullopt), make("a", "b", {}, json::Value::object())));
}

// Taking the value out of a revision never reaches into a copy kept
// elsewhere: a shared revision gives a copy, the last holder its own value.
TEST(RevisionValue, TakenOnlyFromTheLastHolder) {
  const json::Value value{{"title", "Hallo"}, {"bpm", 120}};
  auto shared = make("song:a", "pc-1:w1-0", {}, value);
  const Revision kept = shared;
  EXPECT_EQ(std::move(shared).take_value(), value);
  ASSERT_NE(kept.value(), nullptr);
  EXPECT_EQ(*kept.value(), value);
  EXPECT_EQ(Revision(kept).take_value(), value);
  EXPECT_EQ(*kept.value(), value);
  EXPECT_EQ(make("song:a", "pc-1:w2-0", {}, value).take_value(), value);
  EXPECT_TRUE(make("song:a", "pc-1:w3-0", {}, std::nullopt).take_value().is_null());
}

// A revision made from its value's text reads the value once, however many
// threads ask at the same time through copies of it, and gives it up as any
// revision does: a copy while it is shared, its own to the last holder.
TEST(RevisionValue, ReadFromItsTextOnce) {
  const json::Value value{{"title", "Hallo"}, {"bpm", 120}, {"tempo", 1.0}, {"lag", -3}};
  const std::string text = json::canonical_text(value);
  const Revision shared = Revision::of_value_text("song:a", "pc-1:w1-0", {}, text);
  std::vector<const json::Value*> seen(8, nullptr);
  {
    std::vector<std::thread> threads;
    for (auto& place : seen) threads.emplace_back([copy = shared, &place] { place = copy.value(); });
    for (auto& thread : threads) thread.join();
  }
  ASSERT_NE(seen.front(), nullptr);
  for (const auto* place : seen) EXPECT_EQ(place, seen.front());
  EXPECT_EQ(json::canonical_text(*shared.value()), text);

  EXPECT_EQ(json::canonical_text(Revision(shared).take_value()), text);
  EXPECT_EQ(shared.value(), seen.front());
  EXPECT_EQ(json::canonical_text(Revision::of_value_text("song:a", "pc-1:w2-0", {}, text).take_value()), text);
  EXPECT_TRUE(make("song:a", "pc-1:w3-0", {}, std::nullopt).deletes());
  EXPECT_FALSE(make("song:a", "pc-1:w3-0", {}, value).deletes());
}

// The heads of drawn histories (forks, joins, revisions that name no longer
// heads and parents that are not in the item) are exactly the ids that no
// revision of the item names as a parent; the sole head is the one such
// revision, and none where there are several. Asking whether a list of ids
// is the heads answers yes for exactly that list: not for one id fewer, one
// more, or one of them given up for the item's other revisions.
// A store holding the item answers that question alike, and for an item it
// does not hold only the empty list.
TEST(RevisionHeads, AreTheIdsNoRevisionNames) {
  EXPECT_EQ(sole_head(ItemRevisions{}), nullptr);
  EXPECT_TRUE(has_heads(ItemRevisions{}, {}));
  EXPECT_FALSE(has_heads(ItemRevisions{}, {std::string(64, 'a')}));
  for (std::uint64_t seed = 1; seed <= 200; ++seed) {
    fixtures::RandomHistory draw(seed);
    ItemRevisions item;
    draw.grow("song:a", item, 1 + draw.below(40));
    if (draw.chance(30)) {
      Revision stray("song:a", draw.actor(), {std::string(64, 'f'), std::string(64, '0')}, draw.value());
      item.insert_or_assign(stray.revision_id(), stray);
    }
    RevisionIds expected;
    for (const auto& [id, revision] : item) {
      const bool named =
          std::any_of(item.begin(), item.end(), [&](const auto& other) { return other.second.parents().contains(id); });
      if (!named) expected.insert(id);
    }
    ASSERT_EQ(heads(item), expected) << "seed " << seed;
    const Revision* single = expected.size() == 1 ? &item.at(*expected.begin()) : nullptr;
    ASSERT_EQ(sole_head(item), single) << "seed " << seed;

    ASSERT_TRUE(has_heads(item, expected)) << "seed " << seed;
    ASSERT_FALSE(expected.empty()) << "seed " << seed;
    auto fewer = expected;
    fewer.erase(std::next(fewer.begin(), draw.below(static_cast<int>(fewer.size()))));
    auto more = expected;
    more.insert(std::string(64, draw.chance(50) ? '0' : 'f'));
    auto other = fewer;
    for (const auto& [id, revision] : item)
      if (!expected.contains(id)) other.insert(id);
    for (const auto* wrong : {&fewer, &more, &other})
      ASSERT_EQ(has_heads(item, *wrong), *wrong == expected) << "seed " << seed;

    // A store answers the same from the heads it keeps with the item.
    Store store(std::string(store_format), "lib");
    store.set_item("song:a", item);
    for (const auto* ids : {&expected, &fewer, &more, &other})
      ASSERT_EQ(store.has_heads("song:a", *ids), *ids == expected) << "seed " << seed;
    ASSERT_TRUE(store.has_heads("song:b", {}));
    ASSERT_FALSE(store.has_heads("song:b", expected));
    // And it keeps the one head that sole_head finds, if any.
    const Revision* kept = store.sole_head("song:a");
    ASSERT_EQ(kept != nullptr, single != nullptr) << "seed " << seed;
    if (kept != nullptr) {
      ASSERT_EQ(kept->revision_id(), single->revision_id()) << "seed " << seed;
    }
    ASSERT_EQ(store.sole_head("song:b"), nullptr);
  }
}

// The size worked out from the members is the made text's, with escapes in
// the id and actor and with parents or none.
TEST(RevisionTextSize, IsTheLengthOfTheMadeText) {
  const struct {
    const char* id;
    const char* actor;
    RevisionIds parents;
    json::Value value;
  } cases[] = {
      {"song:a", "pc-1:w25-0", {}, json::Value{{"title", "Hallo"}}},
      {"song:\"q\"", "pc\\1:w1-0", {"a\"b", "c"}, json::Value("\xc3\xa9\n")},
      {"agenda:x", "pc-1:w2-0", {std::string(64, 'a')}, json::Value::array()},
  };
  for (const auto& c : cases) {
    const Revision made(c.id, c.actor, c.parents, c.value);
    EXPECT_EQ(revision_text_size(c.id, c.actor, c.parents, json::canonical_size(c.value)), made.text_size()) << c.id;
  }
}

// The value's text is found where it stands in the revision's text,
// whatever the id, actor and parents hold (escapes, none, several); a
// revision made from a value and its text already written is the one made
// from the value alone; a text laid out otherwise has no value text.
TEST(RevisionValueText, StandsWhereTheTextHasIt) {
  const json::Value forms{{"s", "a\"b\\c\n\x01/\xc3\xa9"}, {"a", json::Value::array({1e16, -0.0, 100.0, -7})}};
  const struct {
    const char* id;
    const char* actor;
    RevisionIds parents;
    std::optional<json::Value> value;
  } cases[] = {
      {"song:a", "pc-1:w25-0", {}, json::Value{{"title", "Hallo"}}},
      {"song:\"q\"", "pc\\1:w1-0", {"a\"b", "c"}, forms},
      {"song:a", "pc-1:w30-0", {first_id}, std::nullopt},
      {"agenda:x", "pc-1:w2-0", {std::string(64, 'a'), std::string(64, 'b'), std::string(64, 'c')}, json::Value("")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const Revision made(c.id, c.actor, c.parents, c.value);
    const std::string expected = c.value ? json::canonical_text(*c.value) : "null";
    ASSERT_EQ(value_text(made), expected);
    if (!c.value) continue;
    const Revision written(c.id, c.actor, c.parents, *c.value, expected);
    EXPECT_EQ(written.text(), made.text());
    EXPECT_EQ(written.revision_id(), made.revision_id());
    ASSERT_NE(written.value(), nullptr);
    EXPECT_EQ(*written.value(), *c.value);
    const Revision text_only = Revision::of_value_text(c.id, c.actor, c.parents, expected);
    EXPECT_EQ(text_only.text(), made.text());
    EXPECT_EQ(text_only.revision_id(), made.revision_id());
    EXPECT_FALSE(text_only.deletes());
    // Read back with its number kinds: 1e16 and 100.0 stay floats.
    ASSERT_NE(text_only.value(), nullptr);
    EXPECT_EQ(json::canonical_text(*text_only.value()), expected);
    EXPECT_TRUE(same_value(text_only, made));
  }
  const auto spaced = Revision::as_written("song:a", "pc-1:w25-0", {}, json::Value(1),
                                           R"({"id":"song:a", "actor":"pc-1:w25-0","parents":[],"value":1})", "id");
  EXPECT_EQ(value_text(spaced), std::nullopt);
}

}  // namespace
}  // namespace core::sync
