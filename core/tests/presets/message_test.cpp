/*
 * Pins down how MIDI messages and the timed steps that carry them are read from JSON and written
 * back. A message is one of four kinds, chosen by `kind` in an object or by the first value in an
 * array, and the kind decides which members are allowed. The reader checks shape and byte size
 * only, so channel 200 or program 255 reads here and is left for `validate_midi_message` to
 * refuse. Steps wrap a message with a device and a delay, and their tests lean on the message
 * forms.
 */
#include "core/presets/message.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "test_support.hpp"

namespace core {
namespace {

using testing::read_text;

json::Read<presets::Message> read_message(std::string_view text) {
  return read_text(text, presets::message_from_value);
}

// Each kind reads its members, wherever `kind` stands, and keeps values as read.
TEST(MessageRead, KindsAndTheirMembers) {
  // In objects the bank values may be null or left off, with the same result. In arrays they stand
  // by position, so `["program", 2, 0, null, 5]` is channel 2, MSB 0, no LSB, program 5. Raw bytes
  // are decimal in JSON: 240, 126, 247 are F0, 7E, F7. An empty raw list reads as well, though the
  // check refuses it.
  const struct {
    const char* text;
    presets::Message expected;
  } cases[] = {
      {R"({"kind":"program","channel":1,"bank_msb":null,"bank_lsb":3,"program":10})",
       {presets::Message::Program{1, std::nullopt, 3, 10}}},
      {R"({"kind":"program","channel":0,"program":255})",
       {presets::Message::Program{0, std::nullopt, std::nullopt, 255}}},
      {R"({"kind":"bank","channel":1})", {presets::Message::Bank{1, std::nullopt, std::nullopt}}},
      {R"({"channel":200,"kind":"control","controller":7,"value":100})", {presets::Message::Control{200, 7, 100}}},
      {R"({"kind":"raw","bytes":[]})", {presets::Message::Raw{}}},
      {R"({"kind":"raw","bytes":[240,126,247]})", {presets::Message::Raw{{0xF0, 0x7E, 0xF7}}}},
      {R"(["program", 2, 0, null, 5])", {presets::Message::Program{2, 0, std::nullopt, 5}}},
      {R"(["bank", 2, null, 1])", {presets::Message::Bank{2, std::nullopt, 1}}},
      {R"(["control", 1, 64, 127])", {presets::Message::Control{1, 64, 127}}},
      {R"(["raw", [248]])", {presets::Message::Raw{{0xF8}}}},
  };
  for (const auto& c : cases) {
    const auto message = read_message(c.text);
    // Stops at a failed read, because the next line dereferences the result.
    ASSERT_TRUE(message.ok()) << c.text << ": " << message.error().describe();
    EXPECT_EQ(*message, c.expected) << c.text;
  }
}

// Shapes and numbers the message reader refuses.
TEST(MessageRead, RefusesBadShapes) {
  // A member that is valid for one kind is refused for another, as `controller` in a program.
  // Numbers must be whole, unquoted and from 0 to 255; 1.0 fails even inside raw bytes. Only the
  // bank values may be null, so a null channel is refused.
  const char* cases[] = {
      R"({"channel":1,"program":1})",                   // no kind
      R"({"kind":"Program","channel":1,"program":1})",  // kind is case-sensitive
      R"({"kind":"note","channel":1})",
      R"({"kind":1,"channel":1})",
      R"({"kind":"program","channel":1,"program":1,"controller":7})",  // member of another kind
      R"({"kind":"program","channel":1,"program":1,"color":"rood"})",
      R"({"kind":"program","channel":1})",                 // program missing
      R"({"kind":"control","channel":1,"controller":7})",  // value missing
      R"({"kind":"control","channel":256,"controller":7,"value":1})",
      R"({"kind":"control","channel":-1,"controller":7,"value":1})",
      R"({"kind":"control","channel":1.5,"controller":7,"value":1})",
      R"({"kind":"control","channel":"1","controller":7,"value":1})",
      R"({"kind":"control","channel":null,"controller":7,"value":1})",
      R"({"kind":"program","channel":1,"bank_msb":256,"program":1})",
      R"({"kind":"raw","bytes":"F0F7"})",
      R"({"kind":"raw","bytes":[1,256]})",
      R"({"kind":"raw","bytes":[1.0]})",
      R"({"kind":"raw"})",
      R"({"kind":"control","kind":"control","channel":1,"controller":7,"value":1})",
      R"([])",
      R"(["bank", 2, null])",  // a bank needs all three values after the kind
      R"(["control", 1, 2, 3, 4])",
      R"("program")",
      R"(null)",
  };
  for (const char* text : cases) EXPECT_FALSE(read_message(text).ok()) << text;
}

// Steps read from objects or arrays of exactly three values; the delay is 0 to 65,535.
TEST(StepsRead, FormsAndLimits) {
  // Forms mix at both levels: an object step holding an object message, then an array step holding
  // an array message.
  const auto steps = read_text(R"([
      {"device":"d-1","delay_ms":65535,"message":{"kind":"control","channel":1,"controller":7,"value":1}},
      ["d-2", 0, ["raw", [248]]]
  ])",
                               presets::steps_from_value);
  ASSERT_TRUE(steps.ok()) << steps.error().describe();
  // Must stop the test when it fails, since the lines below index both steps.
  ASSERT_EQ(steps->size(), 2u);
  EXPECT_EQ((*steps)[0].delay_ms, 65535);
  EXPECT_EQ((*steps)[1], (presets::Step{"d-2", 0, {presets::Message::Raw{{0xF8}}}}));

  EXPECT_TRUE(read_text("[]", presets::steps_from_value)->empty());
  // The list itself has to be an array, so null and a lone step are both refused. The last case
  // has a good step followed by 5: one bad entry refuses the whole list and no partial result is
  // given.
  const char* refused[] = {
      "null",
      R"({"device":"d","delay_ms":0,"message":["raw",[248]]})",
      R"([{"device":"d","delay_ms":65536,"message":["raw",[248]]}])",
      R"([{"device":"d","delay_ms":1.0,"message":["raw",[248]]}])",
      R"([{"delay_ms":0,"message":["raw",[248]]}])",
      R"([{"device":"d","delay_ms":0,"message":["raw",[248]],"color":"rood"}])",
      R"([{"device":"d","device":"e","delay_ms":0,"message":["raw",[248]]}])",
      R"([["d", 0]])",
      R"([["d", 0, ["raw",[248]], 1]])",
      R"([{"device":1,"delay_ms":0,"message":["raw",[248]]}])",
      R"([{"device":"d","delay_ms":0,"message":{"kind":"raw","bytes":[248]}}, 5])",
  };
  for (const char* text : refused) EXPECT_FALSE(read_text(text, presets::steps_from_value).ok()) << text;
}

// The writer puts every member of the kind, unset bank values as null, and reads back the same.
TEST(MessageWrite, WritesEveryMemberAndRoundTrips) {
  // One bank value is set and one is not, so the expected text shows both the number and the null.
  // Members are sorted by name at both levels, which puts `delay_ms` before `device`.
  const presets::Step step{"d-1", 250, {presets::Message::Program{1, std::nullopt, 3, 10}}};
  EXPECT_EQ(
      json::canonical_text(presets::step_to_value(step)),
      R"({"delay_ms":250,"device":"d-1","message":{"bank_lsb":3,"bank_msb":null,"channel":1,"kind":"program","program":10}})");

  // One message of each kind, with bank values set, unset and zero. Zero must come back as a set
  // value and not turn into an unset one.
  const presets::Message messages[] = {
      {presets::Message::Program{16, 0, 127, 0}},
      {presets::Message::Bank{1, 5, std::nullopt}},
      {presets::Message::Control{2, 7, 100}},
      {presets::Message::Raw{{0x90, 0x3C, 0x64}}},
  };
  for (const auto& m : messages) {
    const auto again = presets::message_from_value(presets::message_to_value(m));
    ASSERT_TRUE(again.ok()) << again.error().describe();
    EXPECT_EQ(*again, m);
  }
}

}  // namespace
}  // namespace core
