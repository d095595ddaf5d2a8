#include "core/actions/identity_actions.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/tests/live_fixture.hpp"

namespace core {
namespace {

using testing::LiveFixture;
using testing::message_of;

constexpr const char* too_long = "Gebruik een apparaatnaam van maximaal 40 tekens, zonder speciale besturingstekens.";
constexpr const char* no_name = "Geef dit apparaat een naam";

// Renaming trims white space at both ends (spaces, tabs, no-break spaces),
// keeps platform and model, and answers the wrapped state view.
TEST(DeviceRename, TrimsAndKeepsTheRest) {
  LiveFixture h;
  h.document.identity = {"Oud", "linux", "ThinkPad"};
  const auto result = h.run("device/rename", json::Value{{"name", "\t\xC2\xA0 Keys links  "}});
  ASSERT_TRUE(result.ok()) << message_of(result);
  EXPECT_TRUE(result->is_object() && result->size() == 1 && result->contains("state"));
  EXPECT_EQ(h.document.identity, (records::Identity{"Keys links", "linux", "ThinkPad"}));
  EXPECT_TRUE(h.run("device/rename", json::Value::array({"Bas"})).ok());
  EXPECT_EQ(h.document.identity.name, "Bas");
}

// Bodies and names that are refused, and paths that are no identity action;
// the identity stays as it was.
TEST(DeviceRename, Refusals) {
  LiveFixture h;
  h.document.identity = {"Oud", "", ""};
  const testing::RefusedAction cases[] = {
      {"device/rename", json::Value::object(), no_name},
      {"device/rename", json::Value{{"name", 5}}, no_name},
      {"device/rename", json::Value{{"name", "Bas"}, {"model", "x"}}, no_name},
      {"device/rename", json::Value::array({"Bas", "x"}), no_name},
      {"device/rename", json::Value{{"name", " \t "}}, no_name},
      {"device/rename", json::Value{{"name", std::string(41, 'a')}}, too_long},
      {"device/rename", json::Value{{"name", "Keys\tlinks"}}, too_long},
      {"device/Rename", json::Value{{"name", "Bas"}}, "Onbekende apparaatactie"},
      {"device/", json::Value{{"name", "Bas"}}, "Onbekende apparaatactie"},
      {"device/initialize", json::Value{{"name", "Bas"}, {"serial", "1"}}, "Apparaatgegevens ongeldig"},
      {"device/initialize", json::Value{{"name", 1}}, "Apparaatgegevens ongeldig"},
      {"device/initialize", json::Value{{"name", nullptr}}, "Apparaatgegevens ongeldig"},
      {"device/initialize", json::Value::array({"a", "b", "c", "d"}), "Apparaatgegevens ongeldig"},
      {"device/initialize", json::Value{{"name", std::string(41, 'a')}}, too_long},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of(h.run(c.path, c.body)), c.message) << c.path << " " << c.body.dump();
    EXPECT_EQ(h.document.identity, (records::Identity{"Oud", "", ""}));
  }
}

// Initialising fills only the empty fields (the name trimmed, platform and
// model as given), and a body name that is too long is refused even when
// the stored name would be kept.
TEST(DeviceInitialize, FillsOnlyGaps) {
  LiveFixture h;
  EXPECT_EQ(message_of(h.run("device/initialize", json::Value::object())), no_name);
  ASSERT_TRUE(h.run("device/initialize", json::Value::array({" Keys ", "linux"})).ok());
  EXPECT_EQ(h.document.identity, (records::Identity{"Keys", "linux", ""}));
  ASSERT_TRUE(h.run("device/initialize", json::Value{{"name", "Bas"}, {"platform", "Web"}, {"model", "X1"}}).ok());
  EXPECT_EQ(h.document.identity, (records::Identity{"Keys", "linux", "X1"}));
  EXPECT_EQ(message_of(h.run("device/initialize", json::Value{{"name", std::string(41, 'b')}})), too_long);
  EXPECT_EQ(h.document.identity, (records::Identity{"Keys", "linux", "X1"}));
}

// An unchanged identity saves nothing, so it answers even when saving
// fails; a changed one whose save fails keeps the stored identity.
TEST(DeviceIdentity, SaveRule) {
  LiveFixture h;
  h.document.identity = {"Keys", "linux", ""};
  h.break_saves();
  EXPECT_TRUE(h.run("device/rename", json::Value{{"name", " Keys"}}).ok());
  EXPECT_TRUE(h.run("device/initialize", json::Value{{"name", "Bas"}}).ok());
  EXPECT_EQ(message_of(h.run("device/rename", json::Value{{"name", "Bas"}})), "Opslagmap ontbreekt");
  EXPECT_EQ(message_of(h.run("device/initialize", json::Value{{"model", "X1"}})), "Opslagmap ontbreekt");
  EXPECT_EQ(h.document.identity, (records::Identity{"Keys", "linux", ""}));
}

}  // namespace
}  // namespace core
