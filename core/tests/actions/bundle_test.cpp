#include "core/actions/bundle.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/tests/library/library_fixture.hpp"
#include "core/tests/presets/test_support.hpp"

namespace core {
namespace {

using testing::read_text;

json::Read<actions::Bundle> read(std::string_view text) {
  return read_text(text,
                   [](const json::Value& v, const json::Annotations* n) { return actions::bundle_from_json(v, n); });
}

const std::string song_json = R"({"id":")" + testing::song_id(1) + R"(","title":"Een"})";

// The object form with every member, and with the two that may be left out
// left out, reads the same lists in the order sent.
TEST(BundleFromJson, ObjectForm) {
  const auto full = read(R"({"songs":[)" + song_json + R"(],"sets":[],"presets":[],"devices":[],"source_layouts":[],
      "local_profile":{"provenance":"bron","controls":{}},"heads":{"song:x":["b","a","b"]}})");
  ASSERT_TRUE(full.ok()) << full.error().describe();
  ASSERT_EQ(full->songs.size(), 1u);
  EXPECT_EQ(full->songs[0], testing::song(1, "Een"));
  ASSERT_TRUE(full->local_profile.has_value());
  EXPECT_EQ(full->local_profile->provenance, "bron");
  EXPECT_EQ(full->heads, (actions::HeadsMap{{"song:x", {"a", "b"}}}));

  for (const auto* text : {R"({"songs":[],"sets":[],"presets":[],"devices":[],"heads":{}})",
                           R"({"songs":[],"sets":[],"presets":[],"devices":[],"local_profile":null,"heads":{}})"}) {
    const auto bare = read(text);
    ASSERT_TRUE(bare.ok()) << text;
    EXPECT_EQ(*bare, actions::Bundle{}) << text;
  }
}

// The array form holds exactly the seven values in member order.
TEST(BundleFromJson, ArrayForm) {
  const auto seven = read(R"([[)" + song_json + R"(],[],[],[],[],null,{}])");
  ASSERT_TRUE(seven.ok()) << seven.error().describe();
  EXPECT_EQ(seven->songs, std::vector<records::Song>{testing::song(1, "Een")});
  EXPECT_FALSE(read(R"([[],[],[],[],[],null])").ok());
  EXPECT_FALSE(read(R"([[],[],[],[],[],null,{},1])").ok());
}

// Required members, unknown or repeated members, null lists and one
// unreadable element each refuse the whole bundle.
TEST(BundleFromJson, Refusals) {
  const char* cases[] = {
      R"({"songs":[],"sets":[],"presets":[],"devices":[]})",
      R"({"songs":[],"sets":[],"presets":[],"heads":{}})",
      R"({"songs":[],"sets":[],"presets":[],"devices":[],"heads":{},"agenda":[]})",
      R"({"songs":[],"songs":[],"sets":[],"presets":[],"devices":[],"heads":{}})",
      R"({"songs":[],"sets":[],"presets":[],"devices":[],"source_layouts":null,"heads":{}})",
      R"({"songs":null,"sets":[],"presets":[],"devices":[],"heads":{}})",
      R"({"songs":[{"id":"x"}],"sets":[],"presets":[],"devices":[],"heads":{}})",
      R"({"songs":[],"sets":[],"presets":[],"devices":[],"heads":{"song:x":[1]}})",
      R"({"songs":[],"sets":[],"presets":[],"devices":[],"local_profile":{},"heads":{}})",
      R"("bundel")",
  };
  for (const auto* text : cases) EXPECT_FALSE(read(text).ok()) << text;
}

}  // namespace
}  // namespace core
