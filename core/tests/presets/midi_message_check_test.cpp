#include "core/presets/midi_message_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace core {
namespace {

using testing::message_of;

using Bytes = std::vector<std::uint8_t>;

presets::Message raw(Bytes bytes) { return presets::Message{presets::Message::Raw{std::move(bytes)}}; }

// The bytes of program, bank and control messages. Worked out by hand from the
// MIDI 1.0 standard: control change Bn cc vv with bank select MSB on
// controller 0 and LSB on controller 32 (0x20), program change Cn pp, n the
// channel minus one.
TEST(ValidateMidiMessage, BytesOfChannelMessages) {
  const struct {
    presets::Message message;
    Bytes bytes;
  } cases[] = {
      {{presets::Message::Program{1, std::nullopt, 3, 10}}, {0xB0, 0x20, 0x03, 0xC0, 0x0A}},
      {{presets::Message::Program{1, std::nullopt, std::nullopt, 10}}, {0xC0, 0x0A}},
      {{presets::Message::Program{16, std::nullopt, std::nullopt, 127}}, {0xCF, 0x7F}},
      {{presets::Message::Program{1, 0, 3, 5}}, {0xB0, 0x00, 0x00, 0xB0, 0x20, 0x03, 0xC0, 0x05}},
      {{presets::Message::Program{10, 121, 0, 0}}, {0xB9, 0x00, 0x79, 0xB9, 0x20, 0x00, 0xC9, 0x00}},
      {{presets::Message::Program{3, 127, std::nullopt, 64}}, {0xB2, 0x00, 0x7F, 0xC2, 0x40}},
      {{presets::Message::Bank{1, 2, std::nullopt}}, {0xB0, 0x00, 0x02}},
      {{presets::Message::Bank{3, std::nullopt, 64}}, {0xB2, 0x20, 0x40}},
      {{presets::Message::Bank{16, 127, 127}}, {0xBF, 0x00, 0x7F, 0xBF, 0x20, 0x7F}},
      {{presets::Message::Control{2, 7, 100}}, {0xB1, 0x07, 0x64}},
      {{presets::Message::Control{16, 123, 0}}, {0xBF, 0x7B, 0x00}},
      {{presets::Message::Control{1, 0, 0}}, {0xB0, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    const auto bytes = presets::validate_midi_message(c.message);
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    EXPECT_EQ(*bytes, c.bytes);
    EXPECT_TRUE(presets::check_midi_message(c.message).ok());
  }
}

// The checks run in order: channel, then each present value, then the empty
// bank; the check without the bytes answers the same.
TEST(ValidateMidiMessage, FirstFailedCheckAnswers) {
  const std::string channel = "Het MIDI-kanaal moet tussen 1 en 16 liggen.";
  const std::string value = "MIDI-waarden moeten tussen 0 en 127 liggen.";
  const struct {
    presets::Message message;
    std::string expected;
  } cases[] = {
      {{presets::Message::Program{0, std::nullopt, std::nullopt, 1}}, channel},
      {{presets::Message::Program{17, 200, std::nullopt, 1}}, channel},
      {{presets::Message::Program{1, std::nullopt, std::nullopt, 128}}, value},
      {{presets::Message::Program{1, 128, std::nullopt, 1}}, value},
      {{presets::Message::Program{1, std::nullopt, 255, 1}}, value},
      {{presets::Message::Bank{1, std::nullopt, std::nullopt}}, "Leeg bankbericht"},
      {{presets::Message::Bank{0, std::nullopt, std::nullopt}}, channel},
      {{presets::Message::Bank{1, 128, std::nullopt}}, value},
      {{presets::Message::Control{0, 7, 100}}, channel},
      {{presets::Message::Control{1, 128, 100}}, value},
      {{presets::Message::Control{1, 7, 255}}, value},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of(presets::validate_midi_message(c.message)), c.expected);
    EXPECT_EQ(message_of(presets::check_midi_message(c.message)), c.expected);
  }
}

// Raw byte streams that form complete MIDI messages pass unchanged.
TEST(ValidateMidiMessage, AcceptsCompleteRawStreams) {
  const Bytes cases[] = {
      {0x90, 0x3C, 0x64, 0x3E, 0x00},  // second note on by running status
      {0x90, 0x40, 0x7F, 0x40, 0x00},
      {0xF8},
      {0xFA, 0xFB, 0xFC, 0xFE, 0xFF},
      {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},  // general MIDI on
      {0xF0, 0x01, 0xF8, 0x02, 0xF7},        // real-time inside system exclusive
      {0x90, 0xF8, 0x3C, 0xFE, 0x64},        // real-time between status and data
      {0xC0, 0x05, 0x06},                    // running program change
      {0xD0, 0x40, 0x41},
      {0xE0, 0x00, 0x40},
      {0xF1, 0x20},
      {0xF2, 0x00, 0x10},
      {0xF3, 0x05},
      {0xF6},
      {0xB0, 0x07, 0x64, 0xF0, 0x00, 0xF7, 0x90, 0x3C, 0x64},
  };
  for (const auto& bytes : cases) {
    const auto r = presets::validate_midi_message(raw(bytes));
    ASSERT_TRUE(r.ok()) << ::testing::PrintToString(bytes);
    EXPECT_EQ(*r, bytes);
    EXPECT_TRUE(presets::check_midi_message(raw(bytes)).ok());
  }
}

// Incomplete, undefined or misplaced bytes are refused with one message.
TEST(ValidateMidiMessage, RefusesBrokenRawStreams) {
  const Bytes cases[] = {
      {},
      {0x90, 0x3C},
      {0x90, 0x40},
      {0xC0},
      {0xF2, 0x00},
      {0x3C},
      {0xF0},
      {0xF0, 0x7D, 0x01},
      {0xF0, 0x01, 0x90, 0xF7},
      {0x90, 0x3C, 0x90},  // status where a data byte is due
      {0xF3, 0x01, 0x05},  // no running status after system common
      {0xF6, 0x05},
      {0x90, 0x3C, 0x64, 0xF0, 0xF7, 0x3C, 0x64},  // none after system exclusive
      {0xF4},
      {0xF5},
      {0xF7},
      {0xF9},
      {0xFD},
      {0x90, 0x3C, 0x64, 0xF7},
  };
  for (const auto& bytes : cases) {
    EXPECT_EQ(message_of(presets::validate_midi_message(raw(bytes))), "Ongeldige of onvolledige raw MIDI-data")
        << ::testing::PrintToString(bytes);
    EXPECT_EQ(message_of(presets::check_midi_message(raw(bytes))), "Ongeldige of onvolledige raw MIDI-data")
        << ::testing::PrintToString(bytes);
  }
}

// A raw message holds 1 to 4,096 bytes.
TEST(ValidateMidiMessage, RawLengthLimit) {
  Bytes longest(4096, 0x01);
  longest.front() = 0xF0;
  longest.back() = 0xF7;
  EXPECT_TRUE(presets::validate_midi_message(raw(longest)).ok());
  Bytes too_long(4097, 0x01);
  too_long.front() = 0xF0;
  too_long.back() = 0xF7;
  EXPECT_EQ(message_of(presets::validate_midi_message(raw(too_long))), "Ongeldige of onvolledige raw MIDI-data");
}

}  // namespace
}  // namespace core
