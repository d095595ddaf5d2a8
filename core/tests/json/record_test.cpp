#include "core/json/record.hpp"
#include "core/tests/read_text.hpp"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "core/json/canonical.hpp"

namespace core::json {
namespace {

constexpr std::string_view names[] = {"id", "actor"};
constexpr RecordShape skipping{"Probe", names, Unknown::skip, 2};
constexpr RecordShape refusing{"Probe", names, Unknown::refuse, 2};

bool opens(const std::string& text, const RecordShape& shape) {
  const auto doc = read_document(text, core::testing::fixture_json_bytes);
  return doc.ok() && RecordReader::open(doc->value, shape, &doc->notes).ok();
}

// A record that skips unknown members lets them repeat; a declared member
// given twice refuses it either way.
TEST(RecordReader, RepeatedMembers) {
  EXPECT_TRUE(opens(R"({"id":"a","extra":1,"extra":2})", skipping));
  EXPECT_FALSE(opens(R"({"id":"a","id":"b","extra":1,"extra":2})", skipping));
  EXPECT_FALSE(opens(R"({"extra":1,"extra":2,"id":"a","id":"b"})", skipping));
  EXPECT_FALSE(opens(R"({"id":"a","id":"b"})", refusing));
  EXPECT_FALSE(opens(R"({"id":"a","actor":"x","actor":"y"})", refusing));
  EXPECT_TRUE(opens(R"({"id":"a","actor":"x"})", refusing));
}

// Out of byte order, as records declare them; `sorted_places` is their
// byte order.
constexpr std::string_view song_names[] = {"title", "id", "bpm", "artist"};
constexpr std::size_t sorted_places[] = {3, 2, 1, 0};

// More names than a reader finds when it is opened: found at each ask.
std::span<const std::string_view> many_names() {
  static const auto texts = [] {
    std::vector<std::string> made{"title", "id", "bpm", "artist"};
    for (int i = 0; i < 30; ++i) made.push_back("extra_" + std::to_string(i));
    return made;
  }();
  static const auto views = std::vector<std::string_view>(texts.begin(), texts.end());
  return views;
}

// However a shape matches members to its names (in one walk with their
// byte order, by name without it, or at each ask for a large shape), each
// name finds its member, a missing one none, and the first unknown member
// of the object (in byte order) refuses it with the same message.
TEST(RecordReader, FindsMembersByNameInEveryShape) {
  const std::vector<std::pair<std::string, RecordShape>> shapes = {
      {"in one walk", RecordShape{"Song", song_names, Unknown::refuse, 2, sorted_places}},
      {"by name", RecordShape{"Song", song_names, Unknown::refuse, 2}},
      {"large", RecordShape{"Song", many_names(), Unknown::refuse, 2}},
  };
  const struct {
    std::string text;
    std::vector<std::string> members;  // per name: its value's text, "" when missing
  } found[] = {
      {R"({"artist":"A","bpm":90,"id":"i","title":"T"})", {R"("T")", R"("i")", "90", R"("A")"}},
      {R"({"id":"i"})", {"", R"("i")", "", ""}},
      {R"({})", {"", "", "", ""}},
      {R"({"title":null,"artist":[1]})", {"null", "", "", "[1]"}},
  };
  for (const auto& [how, shape] : shapes) {
    for (const auto& c : found) {
      const auto doc = read_document(c.text, core::testing::fixture_json_bytes);
      ASSERT_TRUE(doc.ok());
      const auto r = RecordReader::open(doc->value, shape, &doc->notes);
      ASSERT_TRUE(r.ok()) << how << " " << c.text;
      for (std::size_t i = 0; i < c.members.size(); ++i) {
        const Value* member = r->member(i);
        EXPECT_EQ(member == nullptr ? "" : canonical_text(*member), c.members[i]) << how << " " << c.text << " " << i;
      }
    }
    for (const std::string text : {R"({"album":1,"id":"i","zzz":2})", R"({"id":"i","album":1})",
                                   R"({"aaa":1,"album":2,"id":"i"})"}) {
      const auto doc = read_document(text, core::testing::fixture_json_bytes);
      ASSERT_TRUE(doc.ok());
      const auto r = RecordReader::open(doc->value, shape, &doc->notes);
      ASSERT_FALSE(r.ok()) << how << " " << text;
      const std::string first_unknown = text.find("aaa") != std::string::npos ? "`aaa`" : "`album`";
      EXPECT_EQ(r.error().what.rfind("unknown field " + first_unknown + ", expected `title`, `id`, `bpm`", 0), 0)
          << how << " " << r.error().what;
      RecordShape skipping_shape = shape;
      skipping_shape.unknown = Unknown::skip;
      const auto skipped = RecordReader::open(doc->value, skipping_shape, &doc->notes);
      ASSERT_TRUE(skipped.ok()) << how << " " << text;
      EXPECT_NE(skipped->member(1), nullptr) << how << " " << text;
    }
  }
}

}  // namespace
}  // namespace core::json
