/*
 * Checks the rules that tie a binding's parts together. A source key determines the binding key,
 * and an action number determines the action, so the first two tests pin those derivations down as
 * tables. The validation test then starts from controls that agree with both tables, changes one
 * thing per row and compares the message. A change in either table must therefore be carried into
 * the bindings built here.
 */
#include "core/presets/device_controls_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace core::presets {
namespace {

using testing::message_of;

// The derived key of each kind of input name, at the edges of the MIDI numbers.
TEST(BindingKeyForSource, Derivations) {
  // Layout names match in full, so a trailing X falls back to `legacy:device:` plus the whole
  // name. The Bluetooth prefix keeps whatever follows, even nothing. MIDI names need a number from
  // 0 to 127: a plus sign and leading zeros are dropped, so `+05` gives 5, while a minus sign, a
  // space, a trailing letter or no digits fall back. The twenty nines exceed 64 bits and must fall
  // back too, not wrap into range.
  const struct {
    const char* source_key;
    const char* key;
  } cases[] = {
      {"layoutInputLeftSwipe", "gesture:swipe_left"},
      {"layoutInputRightSwipe", "gesture:swipe_right"},
      {"layoutInputSongSelection", "song:select"},
      {"layoutInputSongSecondSelection", "song:second_select"},
      {"layoutInputSongCompletion", "song:complete"},
      {"layoutInputSongCompletionX", "legacy:device:layoutInputSongCompletionX"},
      {"bluetoothInputPageDown", "keyboard:PageDown"},
      {"bluetoothInput", "keyboard:"},
      {"midiInputNote60", "midi:note:60"},
      {"midiInputNote0", "midi:note:0"},
      {"midiInputNote127", "midi:note:127"},
      {"midiInputController+05", "midi:cc:5"},
      {"midiInputController007", "midi:cc:7"},
      {"midiInputController128", "legacy:device:midiInputController128"},
      {"midiInputController-5", "legacy:device:midiInputController-5"},
      {"midiInputController", "legacy:device:midiInputController"},
      {"midiInputController+", "legacy:device:midiInputController+"},
      {"midiInputNote6a", "legacy:device:midiInputNote6a"},
      {"midiInputNote 6", "legacy:device:midiInputNote 6"},
      {"midiInputNote99999999999999999999", "legacy:device:midiInputNote99999999999999999999"},
      {"flicInputSingle", "legacy:device:flicInputSingle"},
      {"touchInputTap", "legacy:device:touchInputTap"},
  };
  for (const auto& c : cases) EXPECT_EQ(binding_key_for_source(c.source_key), c.key) << c.source_key;
}

// Three action numbers have an action; every other number none.
TEST(ActionForCode, Table) {
  EXPECT_EQ(action_for_code(5), std::optional<std::string_view>("song:previous"));
  EXPECT_EQ(action_for_code(6), std::optional<std::string_view>("song:next"));
  EXPECT_EQ(action_for_code(98), std::optional<std::string_view>("midi:send"));
  // The numbers next to 5, 6 and 98 are tried, as are both ends of the 16-bit range.
  for (const std::uint16_t code : {0, 1, 7, 42, 97, 99, 65535}) EXPECT_EQ(action_for_code(code), std::nullopt) << code;
}

// Agrees with both tables: note 60 derives this key, and number 6 stands for `song:next`. Added to
// controls that already hold it, it makes the duplicate row.
Binding note_binding() { return Binding{"midi:note:60", "midiInputNote60", 6, "song:next"}; }

// `count` valid bindings of different Bluetooth keys.
std::vector<Binding> key_bindings(int count) {
  // Each number gives its own key, `keyboard:0` from `bluetoothInput0` and so on. Without that,
  // the row of 256 would be refused as duplicates and the row of 257 would not prove the count
  // limit.
  std::vector<Binding> out;
  for (int n = 0; n < count; ++n)
    out.push_back(Binding{"keyboard:" + std::to_string(n), "bluetoothInput" + std::to_string(n), 5, "song:previous"});
  return out;
}

// Each rule at its limit, on otherwise valid controls with one binding.
TEST(ValidateDeviceControls, Rules) {
  const struct {
    const char* what;
    void (*change)(Controls&);
    bool valid;
  } cases[] = {
      {"valid", [](Controls&) {}, true},
      {"empty", [](Controls& c) { c = Controls{}; }, true},
      {"source device of 80", [](Controls& c) { c.source_device = std::string(80, 'd'); }, true},
      {"source device of 81", [](Controls& c) { c.source_device = std::string(81, 'd'); }, false},
      {"source device with a tab", [](Controls& c) { c.source_device = "i\tPad"; }, false},
      {"momentary", [](Controls& c) { c.button_style = "momentary"; }, true},
      {"latch", [](Controls& c) { c.button_style = "latch"; }, true},
      {"Latch", [](Controls& c) { c.button_style = "Latch"; }, false},
      {"empty style", [](Controls& c) { c.button_style = ""; }, false},
      {"no action", [](Controls& c) { c.bindings[0].action.reset(); }, false},
      {"action of another code", [](Controls& c) { c.bindings[0].source_action_id = 7; }, false},
      {"code without action",
       [](Controls& c) {
         // Number 42 has no action, so the action must go as well; the next row keeps it and is
         // refused.
         c.bindings[0].source_action_id = 42;
         c.bindings[0].action.reset();
       },
       true},
      {"code 42 with an action", [](Controls& c) { c.bindings[0].source_action_id = 42; }, false},
      {"code 0",
       [](Controls& c) {
         // `action_for_code(0)` also gives none, so number and action agree here. The refusal
         // comes from the number 0 itself.
         c.bindings[0].source_action_id = 0;
         c.bindings[0].action.reset();
       },
       false},
      {"key not derived", [](Controls& c) { c.bindings[0].key = "midi:note:61"; }, false},
      {"unknown input kind",
       [](Controls& c) {
         // The key is exactly what `binding_key_for_source` derives for this name, which leaves
         // the kind of input as the only reason to refuse. Deriving a key does not make a source
         // valid.
         c.bindings[0].source_key = "touchInputTap";
         c.bindings[0].key = "legacy:device:touchInputTap";
       },
       false},
      {"flic input",
       [](Controls& c) {
         // Has the same fallback key form as the row above, but this kind of input is allowed.
         c.bindings[0].source_key = "flicInputSingle";
         c.bindings[0].key = "legacy:device:flicInputSingle";
       },
       true},
      {"source key of 101",
       [](Controls& c) {
         // "flicInput" has 9 characters, and 9 + 92 = 101. The key is rebuilt from the long name
         // so that the length is at fault and not a mismatch.
         c.bindings[0].source_key = "flicInput" + std::string(92, 'x');
         c.bindings[0].key = "legacy:device:" + c.bindings[0].source_key;
       },
       false},
      {"same key twice", [](Controls& c) { c.bindings.push_back(note_binding()); }, false},
      {"256 bindings", [](Controls& c) { c.bindings = key_bindings(256); }, true},
      {"257 bindings", [](Controls& c) { c.bindings = key_bindings(257); }, false},
  };
  for (const auto& c : cases) {
    // Rebuilt for each row with one valid binding and no button style, so rows that index
    // `bindings[0]` always find it and an unset style is covered as valid.
    Controls controls{"iPad", std::nullopt, {note_binding()}};
    c.change(controls);
    EXPECT_EQ(message_of(validate_device_controls(controls)), c.valid ? "" : "Ongeldige lokale toestelacties")
        << c.what;
  }
}

}  // namespace
}  // namespace core::presets
