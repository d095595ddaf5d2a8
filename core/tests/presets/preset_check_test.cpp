/*
 * Checks validate_preset rule by rule, then the order of its checks, and any_invalid_id on small
 * lists. The rule table changes a fresh valid preset per row and expects the exact refusal text,
 * so it fixes which group of checks a fault belongs to. Nothing is looked up in a store: an
 * attached or paired id needs the right form, and need not belong to an existing preset.
 */
#include "core/presets/preset_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace core::presets {
namespace {

using testing::message_of;

constexpr const char* own_id = "6f1c2a4e-8b1d-4c3e-9f2a-1b2c3d4e5f60";
// Has to differ from own_id, as a pair equal to the preset's own id is refused.
constexpr const char* other_id = "0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9";

Step control_step() { return Step{"d-1", 0, {Message::Control{1, 7, 100}}}; }

// The id must be own_id, because the row that pairs the preset with itself writes that constant.
// One step is needed too, since many rows reach into steps[0].
Preset valid_preset() {
  return Preset{own_id, "Intro", {control_step()}, std::nullopt, {}, std::nullopt, PresetOptions{}};
}

// Each rule at its limit, with the message it answers; an empty answer is a pass.
TEST(ValidatePreset, RulesAndMessages) {
  // These texts each cover several rules, so a failing row is found by its label and not by the
  // answer.
  const std::string links = "Ongeldige presetkoppelingen";
  const std::string preset = "Ongeldig MIDI-preset";
  const std::string target = "Ongeldig presetdoel of wachttijd";
  const struct {
    const char* what;
    void (*change)(Preset&);
    std::string expected;
  } cases[] = {
      {"valid", [](Preset&) {}, ""},
      {"128 attached", [](Preset& p) { p.trigger.attached.assign(128, other_id); }, ""},
      {"129 attached", [](Preset& p) { p.trigger.attached.assign(129, other_id); }, links},
      {"attached not a UUID",
       [](Preset& p) {
         // The good id comes first, so looking at the first entry alone would miss the bad one.
         p.trigger.attached = {other_id, "Intro"};
       },
       links},
      {"128 OSC",
       [](Preset& p) {
         // 128 equal messages pass, as do 128 equal attached ids above: the check counts and does
         // not look for repeats. Repeated attached ids are refused by check_attached_presets.
         p.trigger.osc.assign(128, Osc{"M", "/go", std::nullopt, {}});
       },
       ""},
      {"129 OSC",
       [](Preset& p) {
         p.trigger.osc.assign(129, Osc{"M", "/go", std::nullopt, {}});
       },
       links},
      {"bad OSC",
       [](Preset& p) {
         // The address lacks its leading slash. The answer is validate_osc's own text, not the
         // links text that a list of 129 gets.
         p.trigger.osc = {Osc{"M", "go", std::nullopt, {}}};
       },
       "Ongeldig OSC-bericht"},
      {"empty pair", [](Preset& p) { p.source_fields["divadi.paired_preset"] = ""; }, ""},
      {"pair with other", [](Preset& p) { p.source_fields["divadi.paired_preset"] = other_id; }, ""},
      {"pair with itself", [](Preset& p) { p.source_fields["divadi.paired_preset"] = own_id; },
       "Ongeldig gepaard preset"},
      {"pair not a UUID", [](Preset& p) { p.source_fields["divadi.paired_preset"] = "Uit"; },
       "Ongeldig gepaard preset"},
      {"name of 80", [](Preset& p) { p.name = std::string(80, 'n'); }, ""},
      {"name of 81", [](Preset& p) { p.name = std::string(81, 'n'); }, preset},
      {"name of three spaces", [](Preset& p) { p.name = "   "; }, preset},
      {"name of one '!'", [](Preset& p) { p.name = "!"; }, ""},
      {"name of '~' and spaces", [](Preset& p) { p.name = "~  "; }, ""},
      {"name after a space", [](Preset& p) { p.name = " x"; }, ""},
      {"name of a tab", [](Preset& p) { p.name = "\t"; }, preset},
      {"name with a control", [](Preset& p) { p.name = "In\x01tro"; }, preset},
      {"name of no-break spaces", [](Preset& p) { p.name = "\u00a0\u3000"; }, preset},
      {"name in no-break spaces", [](Preset& p) { p.name = "\u00a0Intro\u3000"; }, ""},
      {"name not UTF-8", [](Preset& p) { p.name = "\xff"; }, preset},
      {"name of a space and no UTF-8", [](Preset& p) { p.name = " \xc3"; }, preset},
      {"128 steps", [](Preset& p) { p.steps.assign(128, control_step()); }, ""},
      {"129 steps", [](Preset& p) { p.steps.assign(129, control_step()); }, preset},
      {"bad source id", [](Preset& p) { p.source_id = "p 1"; }, preset},
      {"block reason of 300", [](Preset& p) { p.blocked_reason = std::string(300, 'r'); }, ""},
      {"block reason of 301", [](Preset& p) { p.blocked_reason = std::string(301, 'r'); }, preset},
      {"empty block reason", [](Preset& p) { p.blocked_reason = ""; }, preset},
      {"delay 10000", [](Preset& p) { p.steps[0].delay_ms = 10'000; }, ""},
      {"delay 10001", [](Preset& p) { p.steps[0].delay_ms = 10'001; }, target},
      {"device of one space", [](Preset& p) { p.steps[0].device = " "; }, target},
      {"device of a line separator", [](Preset& p) { p.steps[0].device = "\u2028"; }, target},
      {"device not UTF-8", [](Preset& p) { p.steps[0].device = "d\xe2\x80"; }, target},
      {"device of 81", [](Preset& p) { p.steps[0].device = std::string(81, 'd'); }, target},
      {"bad channel",
       [](Preset& p) {
         // Channels count from 1, so 0 is the nearest refused value below the range.
         p.steps[0].message = {Message::Control{0, 7, 1}};
       },
       "Het MIDI-kanaal moet tussen 1 en 16 liggen."},
      {"empty bank",
       [](Preset& p) {
         // Both bank halves are absent, so the message would select nothing.
         p.steps[0].message = {Message::Bank{1, std::nullopt, std::nullopt}};
       },
       "Leeg bankbericht"},
      {"broken raw",
       [](Preset& p) {
         // 0x90 is a note-on, which needs two data bytes; with just 0x3C after it the message is
         // incomplete.
         p.steps[0].message = {Message::Raw{{0x90, 0x3C}}};
       },
       "Ongeldige of onvolledige raw MIDI-data"},
  };
  for (const auto& c : cases) {
    auto p = valid_preset();
    c.change(p);
    EXPECT_EQ(message_of(validate_preset(p)), c.expected) << c.what;
  }
}

// The first failure in check order answers: links, then pair, then own fields, then steps.
TEST(ValidatePreset, CheckOrder) {
  auto p = valid_preset();
  // Faults are added from the last check to the first and none is repaired, so each new answer
  // proves that its check runs before those already failing.
  p.steps[0].delay_ms = 20'000;
  p.name = "";
  EXPECT_EQ(message_of(validate_preset(p)), "Ongeldig MIDI-preset");
  p.source_fields["divadi.paired_preset"] = own_id;
  EXPECT_EQ(message_of(validate_preset(p)), "Ongeldig gepaard preset");
  p.trigger.osc = {Osc{"", "/go", std::nullopt, {}}};
  EXPECT_EQ(message_of(validate_preset(p)), "Ongeldig OSC-bericht");
  p.trigger.attached = {"x"};
  EXPECT_EQ(message_of(validate_preset(p)), "Ongeldige presetkoppelingen");
}

// Only a list with a text that is no UUID has an invalid id.
TEST(AnyInvalidId, Lists) {
  EXPECT_FALSE(core::presets::any_invalid_id(std::vector<std::string>{}));
  // A UUID in braces counts as valid.
  EXPECT_FALSE(
      core::presets::any_invalid_id(std::vector<std::string>{own_id, "{0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9}"}));
  EXPECT_TRUE(core::presets::any_invalid_id(std::vector<std::string>{own_id, "Intro"}));
}

}  // namespace
}  // namespace core::presets
