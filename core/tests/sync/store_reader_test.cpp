#include "core/sync/store_reader.hpp"

#include <gtest/gtest.h>

#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
#include "core/sync/package.hpp"
#include "core/sync/canonical_store_reader.hpp"
#include "core/sync/store_check.hpp"
#include "core/tests/read_text.hpp"
#include "core/tests/sync/fixtures.hpp"
#include "core/tests/sync/random_history.hpp"

namespace core {
namespace {

const std::string revision_a =
    R"({"id":"song:a","actor":"pc-1:w25-0","parents":[],"value":{"bpm":120,"title":"Hallo"}})";
const std::string id_a = crypto::sha256_hex(revision_a);

std::string store_text(const std::string& items) {
  return R"({"format":"divadi-sync-1","library":"lib","revisions":{)" + items + "}}";
}

// A canonical store text reads and writes back byte for byte.
TEST(ReadStore, CanonicalTextRoundTrips) {
  const auto revision_b = R"({"id":"song:a","actor":"pc-1:w30-0","parents":[")" + id_a + R"("],"value":null})";
  const auto text = store_text(R"("song:a":{")" + id_a + "\":" + revision_a + ",\"" + crypto::sha256_hex(revision_b) +
                               "\":" + revision_b + "}");
  const auto store = sync::read_store(text, core::testing::fixture_json_bytes);
  ASSERT_TRUE(store.ok()) << store.error().describe();
  EXPECT_EQ(sync::store_to_text(*store), text);
  EXPECT_TRUE(sync::validate_store(*store).ok());
}

// The forms that read to the same store: array forms, skipped members (also
// repeated ones), no `value` or a null one, a parent listed twice, white
// space and member order.
TEST(ReadStore, EquivalentForms) {
  const auto expected = store_text(R"("song:a":{"r":{"id":"song:a","actor":"x","parents":["p","q"],"value":null}})");
  const std::string forms[] = {
      R"(["divadi-sync-1","lib",{"song:a":{"r":["song:a","x",["q","p"],null]}}])",
      R"({"extra":{"deep":[1]},"extra":2,"revisions":{"song:a":{"r":{"parents":["p","q","p"],"actor":"x","id":"song:a","note":1,"note":2}}},"library":"lib","format":"divadi-sync-1"})",
      " {\"format\" : \"divadi-sync-1\",\n\t\"library\":\"lib\",\r\n\"revisions\":{\"song:a\":{\"r\":{\"id\":\"song:a\",\"actor\":\"x\",\"parents\":[\"p\",\"q\"],\"value\":null}}}} ",
  };
  for (const auto& text : forms) {
    const auto store = sync::read_store(text, core::testing::fixture_json_bytes);
    ASSERT_TRUE(store.ok()) << text << ": " << store.error().describe();
    EXPECT_EQ(sync::store_to_text(*store), expected) << text;
  }
}

// A key given twice keeps the later entry whole, at both levels, even when
// the earlier entry would not have read.
TEST(ReadStore, LaterEntryReplacesEarlier) {
  const auto text = store_text(
      R"("song:a":{"r1":{"id":"song:a","id":"x","actor":"a","parents":[]},"r2":{"id":"song:a","actor":"a","parents":[]}},)"
      R"("song:a":{"r3":{"id":"song:a","actor":"old","parents":[]},"r3":{"id":"song:a","actor":"new","parents":[]}})");
  const auto store = sync::read_store(text, core::testing::fixture_json_bytes);
  ASSERT_TRUE(store.ok()) << store.error().describe();
  ASSERT_EQ(store->revisions().size(), 1u);
  const auto& item = store->revisions().at("song:a");
  ASSERT_EQ(item.size(), 1u);
  EXPECT_EQ(item.at("r3").actor(), "new");
}

// Texts that do not read as a store.
TEST(ReadStore, Refusals) {
  const std::string refused[] = {
      R"({"format":"divadi-sync-1","format":"divadi-sync-1","library":"lib","revisions":{}})",
      R"({"library":"lib","revisions":{}})",
      R"({"format":1,"library":"lib","revisions":{}})",
      R"({"format":"divadi-sync-1","library":"lib","revisions":[]})",
      R"(["divadi-sync-1","lib"])",
      R"(["divadi-sync-1","lib",{},1])",
      store_text(R"("song:a":[])"),
      store_text(R"("song:a":{"r":{"id":"song:a","actor":"x"}})"),
      store_text(R"("song:a":{"r":{"id":"song:a","actor":"x","parents":null}})"),
      store_text(R"("song:a":{"r":{"id":"song:a","actor":"x","parents":[1]}})"),
      store_text(R"("song:a":{"r":{"id":"song:a","actor":"x","parents":[],"value":1,"value":2}})"),
      store_text(R"("song:a":{"r":["song:a","x",[]]})"),
      store_text(R"("song:a":{"r":"text"})"),
      "\xEF\xBB\xBF" + store_text(""),
  };
  for (const auto& text : refused) EXPECT_FALSE(sync::read_store(text, core::testing::fixture_json_bytes).ok()) << text;
}

std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// A skipped member is read without recursion: nesting up to the reader's 127
// levels is skipped, anything deeper is refused as a read error, and a text
// nested a hundred thousand levels deep costs no stack.
TEST(ReadStore, DeeplyNestedSkippedMember) {
  const auto store_level = [](std::size_t levels) {
    return R"({"format":"divadi-sync-1","library":"lib","revisions":{},"x":)" + nested(levels) + "}";
  };
  const auto revision_level = [](std::size_t levels) {
    return store_text(R"("song:a":{"r":{"id":"song:a","actor":"x","parents":[],"x":)" + nested(levels) + "}}");
  };
  EXPECT_TRUE(sync::read_store(store_level(126), core::testing::fixture_json_bytes).ok());
  EXPECT_FALSE(sync::read_store(store_level(127), core::testing::fixture_json_bytes).ok());
  EXPECT_TRUE(sync::read_store(revision_level(123), core::testing::fixture_json_bytes).ok());
  EXPECT_FALSE(sync::read_store(revision_level(124), core::testing::fixture_json_bytes).ok());
  EXPECT_FALSE(sync::read_store(store_level(100'000), core::testing::fixture_json_bytes).ok());
  EXPECT_FALSE(sync::read_store(revision_level(100'000), core::testing::fixture_json_bytes).ok());
}

// A revision text other than the canonical one reads, but its hash is not
// the id of the revision, so the store check refuses the store.
TEST(ReadStore, NonCanonicalRevisionFailsTheCheck) {
  const std::string variants[] = {
      R"({"id":"song:a","actor":"pc-1:w25-0","parents":[],"value":{"bpm":1.50,"title":"Hallo"}})",
      R"({"actor":"pc-1:w25-0","id":"song:a","parents":[],"value":{"bpm":120,"title":"Hallo"}})",
      R"({"id":"song:a","actor":"pc-1:w25-0","parents":[],"value":{"title":"Hallo","bpm":120}})",
      R"({"id": "song:a","actor":"pc-1:w25-0","parents":[],"value":{"bpm":120,"title":"Hallo"}})",
  };
  for (const auto& revision : variants) {
    const auto store =
        sync::read_store(store_text(R"("song:a":{")" + crypto::sha256_hex(revision) + "\":" + revision + "}"),
                         core::testing::fixture_json_bytes);
    ASSERT_TRUE(store.ok()) << revision;
    EXPECT_EQ(sync::validate_store(*store).error().message, "Onvolledige of gewijzigde revisiehistorie") << revision;
  }
}

}  // namespace
}  // namespace core

namespace core {
namespace {

// Read against a known store, a package reads to the same store as without
// one; a revision the known store files under the same id is shared only
// when every member agrees (1 and 1.0 differ, a missing value is a null
// one), so a forged revision under a known id is still made and caught.
TEST(ReadStore, KnownRevisionsAreSharedOnlyWhenTheSame) {
  using sync::fixtures::make;
  const sync::Revision one = make("song:a", "pc:w1-0", {}, json::Value(1));
  const sync::Revision gone = make("song:b", "pc:w1-0", {}, std::nullopt);
  const sync::Store known = sync::fixtures::store_of({one, gone});
  struct Case {
    const char* what;
    std::string text;
    bool shared;
  };
  const auto item = [](const sync::Revision& held, const std::string& revision) {
    return store_text("\"" + held.id() + "\":{\"" + held.revision_id() + "\":" + revision + "}");
  };
  const Case cases[] = {
      {"the same text", item(one, one.text()), true},
      {"its value form", item(one, R"({"actor":"pc:w1-0","id":"song:a","parents":[],"value":1})"), true},
      {"the value form of a null one", item(gone, R"({"actor":"pc:w1-0","id":"song:b","parents":[],"value":null})"),
       true},
      {"another actor in the value form", item(one, R"({"actor":"pc:w2-0","id":"song:a","parents":[],"value":1})"),
       false},
      {"another form", item(one, R"(["song:a","pc:w1-0",[],1])"), true},
      {"no value for a null one", item(gone, R"({"id":"song:b","actor":"pc:w1-0","parents":[]})"), true},
      {"1.0 for 1", item(one, R"({"id":"song:a","actor":"pc:w1-0","parents":[],"value":1.0})"), false},
      {"another actor", item(one, R"({"id":"song:a","actor":"pc:w2-0","parents":[],"value":1})"), false},
      {"a parent more", item(one, R"({"id":"song:a","actor":"pc:w1-0","parents":["x"],"value":1})"), false},
      {"filed under another item", store_text("\"song:c\":{\"" + one.revision_id() + "\":" + one.text() + "}"), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto plain = sync::read_store(c.text, core::testing::fixture_json_bytes);
    const auto against = sync::read_store(c.text, core::testing::fixture_json_bytes, &known);
    ASSERT_TRUE(plain.ok() && against.ok());
    EXPECT_EQ(sync::store_to_text(*against), sync::store_to_text(*plain));
    EXPECT_EQ(sync::validate_store(*against).ok(), sync::validate_store(*plain).ok());
    const auto& [key, revisions] = *against->revisions().begin();
    const auto held = known.revisions().find(key);
    EXPECT_EQ(held != known.revisions().end() && revisions.begin()->second.shares_body(held->second.begin()->second),
              c.shared);
  }
}

}  // namespace
}  // namespace core

namespace core {
namespace {

// A random store, and one that knows part of it: some items missing, some
// with revisions of their own, and items that the store lacks.
std::pair<sync::Store, sync::Store> random_pair(sync::fixtures::RandomHistory& random) {
  sync::Store store(std::string(sync::store_format), "lib");
  sync::Store known = store;
  const int items = random.below(300);
  for (int i = 0; i < items; ++i) {
    std::string key = "song:" + std::to_string(random.below(500));
    if (random.chance(5)) key += "\xC3\xA9";
    sync::ItemRevisions item;
    random.grow(key, item, 1 + random.below(4));
    if (!random.chance(10)) store.set_item(key, item);
    if (random.chance(20)) continue;
    if (random.chance(30)) random.grow(key, item, 1);
    known.set_item(key, std::move(item));
  }
  // After every key of the store, too.
  if (random.chance(50)) {
    sync::ItemRevisions last;
    random.grow("song:~", last, 1);
    known.set_item("song:~", std::move(last));
  }
  return {store, known};
}

// What a store keeps of its items beside them, as far as it shows.
void expect_same_facts(const sync::Store& got, const sync::Store& expected) {
  EXPECT_EQ(got.revision_count(), expected.revision_count());
  EXPECT_EQ(got.text_size(), expected.text_size());
  EXPECT_EQ(got.conflicted(), expected.conflicted());
  EXPECT_EQ(sync::validate_store(got).ok(), sync::validate_store(expected).ok());
  const auto clock = got.greatest_clock(), expected_clock = expected.greatest_clock();
  ASSERT_EQ(clock.ok(), expected_clock.ok());
  if (clock.ok()) {
    EXPECT_TRUE(*clock == *expected_clock);
  }
  std::string heads, expected_heads;
  got.for_each_heads_member([&](const std::string&, const std::string& member) { heads += member; });
  expected.for_each_heads_member([&](const std::string&, const std::string& member) { expected_heads += member; });
  EXPECT_EQ(heads, expected_heads);
}

// The texts a peer might send: the canonical one, and others near it.
std::vector<std::string> texts_near(const std::string& canonical, sync::fixtures::RandomHistory& random) {
  std::vector<std::string> out{canonical, canonical + "\n", " " + canonical};
  for (int i = 0; i < 12 && !canonical.empty(); ++i) {
    std::string changed = canonical;
    const auto at = static_cast<std::size_t>(random.below(static_cast<int>(changed.size())));
    switch (random.below(3)) {
      case 0: changed[at] = static_cast<char>(changed[at] ^ (1 << random.below(7))); break;
      case 1: changed.erase(at, 1 + random.below(5)); break;
      default: changed.insert(at, random.chance(50) ? " " : "\\\""); break;
    }
    out.push_back(std::move(changed));
  }
  return out;
}

// Reading against a known store, the quick way or not, gives what the full
// reading gives: the same store, or a refusal.
TEST(ReadStore, AgainstAKnownStoreAsWithout) {
  for (std::uint64_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    sync::fixtures::RandomHistory random(seed);
    const auto [store, known] = random_pair(random);
    const std::string canonical = sync::store_to_text(store);
    const bool ascii = canonical.find('\xC3') == std::string::npos;
    EXPECT_EQ(sync::read_canonical_store(canonical, known).has_value(), ascii) << "this program's own text";
    const std::string value_form = json::canonical_text(sync::export_package(store));
    EXPECT_EQ(sync::read_canonical_store(value_form, known).has_value(), ascii) << "a package's value form";
    auto texts = texts_near(canonical, random);
    for (auto& text : texts_near(value_form, random)) texts.push_back(std::move(text));
    for (const auto& text : texts) {
      const auto plain = sync::read_store(text, core::testing::fixture_json_bytes);
      const auto against = sync::read_store(text, core::testing::fixture_json_bytes, &known);
      ASSERT_EQ(against.ok(), plain.ok()) << text;
      if (plain.ok()) {
        EXPECT_EQ(sync::store_to_text(*against), sync::store_to_text(*plain)) << text;
        expect_same_facts(*against, *plain);
      }
    }
  }
}

// A store's own text read against it, in either form, is the store itself,
// left in place: nothing of it is made again, and what takes it in can see
// that it adds nothing. A text one byte away is read anew.
TEST(ReadStore, ItsOwnTextAgainstItIsTheStoreItself) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    sync::fixtures::RandomHistory random(seed);
    const sync::Store store = random_pair(random).second;
    const std::string canonical = sync::store_to_text(store);
    if (canonical.find('\xC3') != std::string::npos) continue;  // not this program's quick form
    for (const std::string& text : {canonical, json::canonical_text(sync::export_package(store))}) {
      const auto read = sync::read_canonical_store(text, store);
      ASSERT_TRUE(read.has_value());
      EXPECT_TRUE(read->stamp() == store.stamp());
    }
    const std::size_t title = canonical.find("\"title\":\"");
    if (title == std::string::npos) continue;
    std::string other = canonical;
    other[title + 9] = other[title + 9] == 'x' ? 'y' : 'x';
    const auto read = sync::read_store(other, core::testing::fixture_json_bytes, &store);
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read->stamp() == store.stamp());
    EXPECT_EQ(sync::store_to_text(*read), sync::store_to_text(*sync::read_store(other, core::testing::fixture_json_bytes)));
  }
}

// A package without items, as a new device sends it, reads against a large
// known store as it reads alone; text after it is still refused.
TEST(ReadStore, EmptyPackageAgainstAKnownStore) {
  sync::fixtures::RandomHistory random(7);
  const auto known = random_pair(random).second;
  ASSERT_FALSE(known.revisions().empty());
  const std::string empty = sync::store_to_text(sync::Store(std::string(sync::store_format), "lib"));
  for (const auto& text : {empty, empty + "}", empty + "x", empty + " ",
                           sync::store_to_text(sync::Store(std::string(sync::store_format), "lib-2"))}) {
    SCOPED_TRACE(text);
    const auto plain = sync::read_store(text, core::testing::fixture_json_bytes);
    const auto against = sync::read_store(text, core::testing::fixture_json_bytes, &known);
    ASSERT_EQ(against.ok(), plain.ok());
    if (!plain.ok()) continue;
    EXPECT_EQ(sync::store_to_text(*against), text == empty + " " ? empty : text);
    expect_same_facts(*against, *plain);
  }
}

}  // namespace
}  // namespace core
