/*
 * Checks which trigger settings the validator accepts, one table row at a time. Each row holds a
 * function that edits a fresh set of defaults, and the loop at the end validates the result and
 * compares its message. Rows on either side of a limit, such as 128 and 129 devices, pin down
 * where it lies.
 */
#include "core/presets/trigger_settings_check.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace core::presets {
namespace {

using testing::message_of;

// Ids that are UUID texts, different for each n.
std::string id(int n) {
  // Zero-padded to twelve digits, so 7 ends in 000000000007 and the text keeps the UUID length; n
  // must not be negative, or a minus sign would land in the last group.
  const std::string digits = std::to_string(n);
  return "00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}

// Each rule at its limit, on otherwise default settings.
TEST(ValidateTriggerSettings, Rules) {
  const struct {
    const char* what;
    void (*change)(TriggerSettings&);
    bool valid;
  } cases[] = {
      {"defaults", [](TriggerSettings&) {}, true},
      {"devices only", [](TriggerSettings& s) { s.devices_only = true; }, true},
      {"all presets", [](TriggerSettings& s) { s.all_presets = true; }, true},
      {"devices only with all presets",
       [](TriggerSettings& s) {
         s.devices_only = true;
         s.all_presets = true;
       },
       false},
      {"128 devices",
       [](TriggerSettings& s) {
         for (int n = 0; n < 128; ++n) s.accompany_devices.push_back(id(n));
       },
       true},
      {"129 devices",
       [](TriggerSettings& s) {
         // All 129 ids differ, so the count alone can cause the refusal, not a repeat.
         for (int n = 0; n < 129; ++n) s.accompany_devices.push_back(id(n));
       },
       false},
      {"device twice",
       [](TriggerSettings& s) {
         s.accompany_devices = {id(1), id(1)};
       },
       false},
      {"device in two forms",
       [](TriggerSettings& s) {
         // The same UUID in braces is a different text, so this pair passes while the exact repeat
         // above is refused.
         s.accompany_devices = {id(1), "{" + id(1) + "}"};
       },
       true},
      {"device name", [](TriggerSettings& s) { s.accompany_devices = {"Nord"}; }, false},
      {"pause 10000", [](TriggerSettings& s) { s.between_presets_ms = 10'000; }, true},
      {"pause 10001", [](TriggerSettings& s) { s.between_presets_ms = 10'001; }, false},
      {"component pause 10001", [](TriggerSettings& s) { s.after_component_ms = 10'001; }, false},
      {"order reversed", [](TriggerSettings& s) { s.component_order = {6, 5, 4, 3, 2, 1}; }, true},
      {"order with 5 twice", [](TriggerSettings& s) { s.component_order = {1, 2, 3, 4, 5, 5}; }, false},
      {"order of five",
       [](TriggerSettings& s) {
         // Each number is in range and unique here; only the absent 6 makes the order invalid.
         s.component_order = {1, 2, 3, 4, 5};
       },
       false},
      {"order of seven", [](TriggerSettings& s) { s.component_order = {1, 2, 3, 4, 5, 6, 1}; }, false},
      {"order with 0", [](TriggerSettings& s) { s.component_order = {0, 2, 3, 4, 5, 6}; }, false},
      {"empty order", [](TriggerSettings& s) { s.component_order.clear(); }, false},
  };
  for (const auto& c : cases) {
    // Starting from new defaults keeps one row's change from leaking into the next.
    auto s = default_trigger_settings();
    c.change(s);
    EXPECT_EQ(message_of(validate_trigger_settings(s)), c.valid ? "" : "Ongeldige triggerinstellingen") << c.what;
  }
}

}  // namespace
}  // namespace core::presets
