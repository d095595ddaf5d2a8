#include "core/smartlists/spec.hpp"

#include <gtest/gtest.h>

namespace core::smartlists {
namespace {

// An empty object is the default definition.
TEST(SpecReader, EmptyObjectIsTheDefault) {
  const auto spec = spec_from_text("{}");
  ASSERT_TRUE(spec.ok());
  EXPECT_EQ(*spec, (Spec{1, 1, {}, 1, false, ""}));
}

// Members in any order, the array forms, and white space around the text.
TEST(SpecReader, Forms) {
  const Spec expected{1, 2, {{6, 5, "120"}, {1, 1, "love"}}, 20, true, "s"};
  for (auto text : {
           R"({"seed":"s","descending":true,"sort_field":20,"rules":[{"value":"120","operator":5,"field":6},)"
           R"({"field":1,"operator":1,"value":"love"}],"logic":2,"version":1})",
           R"( [1,2,[[6,5,"120"],[1,1,"love"]],20,true,"s"])"
           "\n",
       }) {
    const auto spec = spec_from_text(text);
    ASSERT_TRUE(spec.ok()) << text << ": " << spec.error().describe();
    EXPECT_EQ(*spec, expected);
  }
  EXPECT_EQ(spec_from_text("[1,2]")->logic, 2);
}

// Form errors: the range of the codes is the check's, not the reader's.
TEST(SpecReader, Refusals) {
  for (auto text : {
           "",
           "{",
           "{} {}",
           "null",
           R"({"sortField":1})",
           R"({"logic":1,"logic":2})",
           R"({"version":256})",
           R"({"version":-1})",
           R"({"version":1.0})",
           R"({"version":"1"})",
           R"({"descending":1})",
           R"({"seed":null})",
           R"({"rules":null})",
           R"({"rules":[{"field":1,"operator":1}]})",
           R"({"rules":[{"field":1,"operator":1,"value":"a","extra":0}]})",
           R"({"rules":[{"field":1,"field":2,"operator":1,"value":"a"}]})",
           R"({"rules":[{"field":1,"operator":1,"value":5}]})",
           R"({"rules":[[1,1]]})",
           R"([1,1,[],1,false,"",0])",
       })
    EXPECT_FALSE(spec_from_text(text).ok()) << text;
  EXPECT_TRUE(spec_from_text(R"({"version":255,"rules":[{"field":0,"operator":255,"value":""}]})").ok());
}

// The text form is compact, in field order, and reads back as the same value.
TEST(SpecText, CompactFieldOrderRoundTrip) {
  const Spec spec{1, 2, {{1, 7, "a;\"b\"\n"}, {10, 5, "2024-05-01"}}, 3, true, "se\xc3\xa9"};
  const auto text = spec_to_json(spec);
  EXPECT_EQ(text, R"({"version":1,"logic":2,"rules":[{"field":1,"operator":7,"value":"a;\"b\"\n"},)"
                  R"({"field":10,"operator":5,"value":"2024-05-01"}],"sort_field":3,"descending":true,)"
                  "\"seed\":\"se\xc3\xa9\"}");
  EXPECT_EQ(spec_from_text(text).value(), spec);
  EXPECT_EQ(spec_to_json(Spec{}), R"({"version":1,"logic":1,"rules":[],"sort_field":1,"descending":false,"seed":""})");
}

}  // namespace
}  // namespace core::smartlists
