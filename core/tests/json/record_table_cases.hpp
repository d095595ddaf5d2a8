#pragma once
// The round trip of records whose members are declared in a table, through
// their public readers and writers: a record with every member set is
// written and read back equal, and a member given twice, of the wrong type
// or missing is refused. Each folder lists its tables in one test.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/json/record.hpp"

namespace core::json::table_cases {

// True when the text reads as the record the reader was made for.
using ReadsAs = std::function<Read<bool>(std::string_view text)>;

struct Table {
  std::string_view record;
  // A record with every member set, as each of its writers writes it.
  std::vector<std::string> written;
  ReadsAs reads_sample;
  // A member that must be given; empty when every member may be missing.
  std::string_view required;
  // A member to give twice and to give a value of the wrong type.
  std::string_view member;
  // For a record of optional members only: an empty object reads as this.
  ReadsAs reads_default;
};

template <class R, class ReadRecord>
ReadsAs reads_as(R expected, ReadRecord read) {
  return [expected, read](std::string_view text) -> Read<bool> {
    CORE_TRY(const auto document, read_document(text, text.size()));
    CORE_TRY(const auto got, read(document.value, &document.notes));
    return got == expected;
  };
}

// A record that is read only inside another: the text is put between
// `before` and `after`, read by `read`, and `pick` takes the record out.
template <class R, class ReadOuter, class Pick>
ReadsAs reads_within(R expected, ReadOuter read, std::string before, std::string after, Pick pick) {
  return [=](std::string_view text) -> Read<bool> {
    const std::string outer = before + std::string(text) + after;
    CORE_TRY(const auto document, read_document(outer, outer.size()));
    CORE_TRY(const auto got, read(document.value, &document.notes));
    return pick(got) == expected;
  };
}

// A record that is read only as an item of its list.
template <class R, class ReadList>
ReadsAs reads_item_as(R expected, ReadList read_list) {
  return reads_within(std::vector<R>{std::move(expected)}, read_list, "[", "]", [](const auto& list) { return list; });
}

template <class R, class ReadOptional>
ReadsAs reads_present_as(R expected, ReadOptional read) {
  return reads_as(std::optional<R>(std::move(expected)), read);
}

template <class R, class Append>
std::string text_of(const R& record, Append append) {
  std::string out;
  append(out, record);
  return out;
}

// `text` with the first member `name` given once more, just before the end.
inline std::string with_member_twice(const std::string& text, std::string_view name) {
  const auto value = read(text, text.size());
  const std::string again = "\"" + std::string(name) + "\":" + canonical_text((*value)[std::string(name)]);
  return text.substr(0, text.size() - 1) + "," + again + "}";
}

// Every table of `tables`, each as the opening comment says.
inline void expect_round_trips(const std::vector<Table>& tables) {
  for (const Table& t : tables) {
    SCOPED_TRACE(std::string(t.record));
    for (const std::string& written : t.written) {
      SCOPED_TRACE(written);
      const auto back = t.reads_sample(written);
      ASSERT_TRUE(back.ok()) << back.error().what;
      EXPECT_TRUE(*back) << "read back differs";
    }
    const std::string& text = t.written.front();
    const auto value = read(text, text.size());
    ASSERT_TRUE(value.ok());
    ASSERT_TRUE(value->contains(t.member)) << "the sample sets " << t.member;

    const auto twice = t.reads_sample(with_member_twice(text, t.member));
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error().what, "duplicate field `" + std::string(t.member) + "`");

    Value mistyped = *value;
    mistyped[std::string(t.member)] = mistyped[std::string(t.member)].is_boolean() ? Value("ja") : Value(true);
    EXPECT_FALSE(t.reads_sample(canonical_text(mistyped)).ok()) << "wrong type in " << t.member;

    if (t.required.empty()) {
      const auto empty = t.reads_default("{}");
      ASSERT_TRUE(empty.ok()) << empty.error().what;
      EXPECT_TRUE(*empty) << "an empty object reads as the defaults";
      continue;
    }
    Value without = *value;
    ASSERT_EQ(without.erase(std::string(t.required)), 1u);
    const auto missing = t.reads_sample(canonical_text(without));
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().what, "missing field `" + std::string(t.required) + "`");
  }
}

}  // namespace core::json::table_cases
