#include "core/json/reader.hpp"
#include "core/tests/read_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace core::json {
namespace {

std::string wrapped(std::string inner, int levels, const std::string& key, const std::string& beside) {
  for (int i = 0; i < levels; ++i) inner = "{\"" + key + "\":" + inner + beside + "}";
  return inner;
}

// Every object of `value`, without recursion.
std::vector<const Value*> objects_in(const Value& value) {
  std::vector<const Value*> out;
  std::vector<const Value*> todo{&value};
  while (!todo.empty()) {
    const Value* v = todo.back();
    todo.pop_back();
    if (v->is_object()) {
      out.push_back(v);
      for (const auto& [key, member] : v->get_ref<const Object&>()) todo.push_back(&member);
    }
    if (v->is_array())
      for (const auto& item : v->get_ref<const Array&>()) todo.push_back(&item);
  }
  return out;
}

// A later member replaces an earlier one, and no object of the later value
// takes over the duplicate notes of the discarded one, whatever memory the
// allocator hands out again.
TEST(ReadDocument, ReplacedMemberLeavesNoNotes) {
  for (int before = 0; before < 5; ++before) {
    for (int old_levels = 1; old_levels < 6; ++old_levels) {
      for (int new_levels = 1; new_levels < 8; ++new_levels) {
        for (const std::string beside : {"", ",\"e\":[1,{}]"}) {
          std::string text = "{";
          for (int i = 0; i < before; ++i) text += "\"p" + std::to_string(i) + "\":{},";
          text += "\"k\":" + wrapped(R"({"d":1,"d":2})", old_levels, "o", "") + ",\"k\":" +
                  wrapped(R"({"x":1})", new_levels, "n", beside) + "}";
          const auto doc = read_document(text, core::testing::fixture_json_bytes);
          ASSERT_TRUE(doc.ok()) << text;
          EXPECT_NE(doc->notes.duplicate_in(doc->value), nullptr) << text;
          for (const Value* object : objects_in(doc->value.find("k").value()))
            EXPECT_EQ(doc->notes.duplicate_in(*object), nullptr) << text;
        }
      }
    }
  }
}

// Every repeated member is noted, so a reader can ask about the ones it
// declares.
TEST(ReadDocument, NotesEveryRepeatedMember) {
  const std::string text = R"({"skip":1,"skip":2,"id":"a","id":"b"})";
  const auto doc = read_document(text, core::testing::fixture_json_bytes);
  ASSERT_TRUE(doc.ok());
  constexpr std::string_view declared[] = {"id", "actor"};
  constexpr std::string_view other[] = {"actor"};
  EXPECT_EQ(doc->notes.duplicate_in(doc->value)->key, "skip");
  EXPECT_EQ(doc->notes.duplicate_in(doc->value, declared)->key, "id");
  EXPECT_EQ(doc->notes.duplicate_in(doc->value, other), nullptr);
  EXPECT_EQ(doc->value.find("id").value(), Value("b"));
}

}  // namespace
}  // namespace core::json
