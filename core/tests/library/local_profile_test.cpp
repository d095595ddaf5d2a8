/*
 * Checks the two gates a local source profile passes: a validator that answers a message, and a
 * reader that turns JSON into an optional profile. The validator runs over a table in which an
 * empty message marks a profile that passes. The reader runs over short texts, each parsed first
 * so that it gets the annotations along with the value.
 */
#include "core/library/local_profile.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/tests/presets/test_support.hpp"
#include "core/tests/helpers.hpp"

namespace core {
namespace {

using testing::message_of;
using testing::read_text;

library::LocalProfile profile_with_settings() {
  return library::LocalProfile{presets::default_trigger_settings(), std::nullopt, "bron"};
}

presets::Controls one_binding() {
  return presets::Controls{"iPad", std::nullopt, {presets::Binding{"midi:note:60", "midiInputNote60", 6, "song:next"}}};
}

// Each rule of the check with its message, in the check's order: the
// provenance first, then the settings, then that something is carried, then
// the controls.
TEST(ValidateLocalProfile, RulesInOrder) {
  // The row with bad provenance and bad settings breaks two rules at once and so pins which is
  // answered first. The 160 accented letters take 320 bytes in UTF-8, so that row passes only when
  // the limit counts characters, not bytes.
  constexpr auto invalid = "Lokaal bronprofiel ongeldig";
  constexpr auto selection = "Bronimport activeert geen selectie-MIDI";
  // Starts from the defaults, which pass on their own, so only the two flags set here can cause
  // the refusal.
  const auto bad_settings = [] {
    presets::TriggerSettings s = presets::default_trigger_settings();
    s.devices_only = s.all_presets = true;
    return s;
  };
  const struct {
    const char* what;
    library::LocalProfile profile;
    std::string message;
  } cases[] = {
      {"settings only", profile_with_settings(), ""},
      {"controls only", {std::nullopt, one_binding(), "bron"}, ""},
      {"both", {presets::default_trigger_settings(), one_binding(), "bron"}, ""},
      {"provenance of 160 characters",
       {presets::default_trigger_settings(), std::nullopt, testing::repeat(testing::e_acute, 160)},
       ""},
      {"provenance of 161 characters",
       {presets::default_trigger_settings(), std::nullopt, std::string(161, 'p')},
       invalid},
      {"empty provenance", {presets::default_trigger_settings(), std::nullopt, ""}, invalid},
      {"provenance with a line feed", {presets::default_trigger_settings(), std::nullopt, "bron\n"}, invalid},
      {"neither settings nor controls", {std::nullopt, std::nullopt, "bron"}, invalid},
      {"selection MIDI switched on",
       [] {
         library::LocalProfile p = profile_with_settings();
         // profile_with_settings fills the optional, so it can be written through here.
         p.settings->selection_action = true;
         return p;
       }(),
       selection},
      {"settings that fail their check", {bad_settings(), std::nullopt, "bron"}, "Ongeldige triggerinstellingen"},
      {"bad provenance before bad settings", {bad_settings(), std::nullopt, ""}, invalid},
      {"controls that fail their check",
       {std::nullopt, presets::Controls{"iPad", std::string("Latch"), {}}, "bron"},
       "Ongeldige lokale toestelacties"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(library::validate_local_profile(c.profile)), c.message) << c.what;
}

// Null is no profile; settings and controls may be absent or null, the
// provenance may not; the array form holds the three values in order.
TEST(LocalProfileFromValue, Forms) {
  const auto read = [](std::string_view text) {
    return read_text(
        text, [](const json::Value& v, const json::Annotations* n) { return library::local_profile_from_value(v, n); });
  };
  const auto none = read("null");
  ASSERT_TRUE(none.ok());
  EXPECT_FALSE(none->has_value());

  // Reads although the validator refuses a profile with neither settings nor controls: that rule
  // is not the reader's.
  const auto only_provenance = read(R"({"provenance":"bron","settings":null})");
  ASSERT_TRUE(only_provenance.ok());
  // The first star opens the result, the second the optional profile inside it.
  EXPECT_EQ(**only_provenance, (library::LocalProfile{std::nullopt, std::nullopt, "bron"}));

  const auto array = read(R"([{"wrap":true},{"source_device":"iPad"},"bron"])");
  ASSERT_TRUE(array.ok());
  // Settings the text leaves out take their defaults, so the expected value is the defaults with
  // only wrap on.
  presets::TriggerSettings wrap = presets::default_trigger_settings();
  wrap.wrap = true;
  EXPECT_EQ(**array, (library::LocalProfile{wrap, presets::Controls{"iPad", std::nullopt, {}}, "bron"}));

  // In order: provenance absent, provenance null, an unknown key, a repeated key, an array too
  // short, an unknown key inside the settings, and a bare string.
  for (const auto* refused : {R"({"settings":{}})", R"({"provenance":null})", R"({"provenance":"a","extra":1})",
                              R"({"provenance":"a","provenance":"b"})", R"(["bron"])",
                              R"({"provenance":"a","settings":{"tempo":1}})", R"("bron")"})
    EXPECT_FALSE(read(refused).ok()) << refused;
}

}  // namespace
}  // namespace core
