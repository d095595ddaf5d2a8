/*
 * Checks that raw MIDI bytes are cut into complete messages, and that a long SysEx message is
 * split into framed segments from which its payload can be rebuilt. The cutting tests compare
 * text: a result becomes hex, or the refusal's message, so one table holds both outcomes.
 */
#include "output/codec/midi_codec.hpp"

#include <gtest/gtest.h>

#include "output/routes/messages.hpp"

namespace output::codec {
namespace {

constexpr std::string_view raw_refused = "Ongeldige of onvolledige raw MIDI-data";

std::string encoded(const Bytes& input) {
  const auto out = encode_midi(input);
  if (!out) return out.error().message;
  std::string text;
  for (const auto& message : *out) {
    text += "[";
    for (std::size_t i = 0; i < message.size(); ++i) {
      static constexpr char hex[] = "0123456789ABCDEF";
      if (i > 0) text += " ";
      text += hex[message[i] >> 4];
      text += hex[message[i] & 15];
    }
    text += "]";
  }
  return text;
}

// The total counts both framing bytes, so it must be at least 2; with 1 the closing F7 would
// overwrite the F0. The filler 0x11 is below 0x80 and so counts as data.
Bytes sysex(std::size_t total) {
  Bytes b(total, 0x11);
  b.front() = 0xF0;
  b.back() = 0xF7;
  return b;
}

// Cutting MIDI bytes into complete messages, and what is refused.
TEST(EncodeMidi, Table) {
  // Running status is written out, so C0 05 06 gives two messages that both start with C0. An F8
  // inside a note comes out before it, because the note is complete only at its last byte.
  const struct {
    Bytes input;
    std::string_view expected;
  } cases[] = {
      {{0x90, 0x3C, 0x64, 0x3C, 0x00}, "[90 3C 64][90 3C 00]"},
      {{0x90, 0x3C, 0xF8, 0x64}, "[F8][90 3C 64]"},
      {{0xC0, 0x05, 0xC1, 0x06}, "[C0 05][C1 06]"},
      {{0xC0, 0x05, 0x06}, "[C0 05][C0 06]"},
      {{0xF0, 0x7D, 0x01, 0xF7, 0xFE}, "[F0 7D 01 F7][FE]"},
      {{0x90, 0x3C, 0x64, 0xF8, 0x3C, 0x00}, "[90 3C 64][F8][90 3C 00]"},
      {{0xB0, 0x07, 0x64, 0xE0, 0x00, 0x40, 0xD3, 0x10}, "[B0 07 64][E0 00 40][D3 10]"},
      {{0xF1, 0x12, 0xF2, 0x01, 0x02, 0xF3, 0x05, 0xF6}, "[F1 12][F2 01 02][F3 05][F6]"},
      {{0xFA, 0xFB, 0xFC, 0xFF}, "[FA][FB][FC][FF]"},
      {{0xF0, 0xF7}, "[F0 F7]"},
      {{0xF0, 0x7D, 0xF8, 0x01, 0xF7}, messages::realtime_in_sysex},
      {{0xF0, 0x7D, 0xFE, 0xF7}, messages::realtime_in_sysex},
      {{}, raw_refused},
      {{0x3C}, raw_refused},
      {{0xF0, 0x01, 0xF7, 0x01}, raw_refused},  // no running status after SysEx
      {{0xF6, 0x01}, raw_refused},              // nor after system common
      {{0x90, 0x3C}, raw_refused},
      {{0xF0, 0x01}, raw_refused},
      {{0xF7}, raw_refused},
      {{0xF4}, raw_refused},
      {{0xF5}, raw_refused},
      {{0x90, 0x3C, 0xF9, 0x64}, raw_refused},
      {{0xFD}, raw_refused},
  };
  for (const auto& c : cases) EXPECT_EQ(encoded(c.input), c.expected) << ::testing::PrintToString(c.input);
}

// The size bounds of the raw check, and a long SysEx stays whole.
TEST(EncodeMidi, Sizes) {
  const auto longest = encode_midi(sysex(4096));
  ASSERT_TRUE(longest.ok());
  ASSERT_EQ(longest->size(), 1u);
  EXPECT_EQ(longest->front(), sysex(4096));
  EXPECT_EQ(encoded(sysex(4097)), raw_refused);
}

// Segment sizes and their framing bytes.
TEST(SegmentSysex, Splits) {
  // A full segment spends 2 of its 1024 bytes on framing and carries 1022. A total of 1025 has
  // 1023 payload bytes, so one is left over and makes a segment of 3; 4096 has 4094, which is four
  // times 1022 and 6 more, hence the final 8.
  const struct {
    std::size_t total;
    std::vector<std::size_t> sizes;
  } cases[] = {
      {3, {3}},
      {1024, {1024}},
      {1025, {1024, 3}},
      {2002, {1024, 980}},
      {2046, {1024, 1024}},
      {4096, {1024, 1024, 1024, 1024, 8}},
  };
  for (const auto& c : cases) {
    const auto message = sysex(c.total);
    const auto segments = segment_sysex(message);
    std::vector<std::size_t> sizes;
    for (const auto& s : segments) sizes.push_back(s.size());
    EXPECT_EQ(sizes, c.sizes) << c.total;
    if (segments.size() == 1) {
      EXPECT_EQ(segments[0], message);
      continue;
    }
    Bytes payload;
    for (std::size_t i = 0; i < segments.size(); ++i) {
      const auto& s = segments[i];
      // An F7 in front marks a continuation and an F0 at the back says more follows, so a single
      // flipped framing byte fails here.
      EXPECT_EQ(s.front(), i == 0 ? 0xF0 : 0xF7) << c.total << " segment " << i;
      EXPECT_EQ(s.back(), i + 1 == segments.size() ? 0xF7 : 0xF0) << c.total << " segment " << i;
      payload.insert(payload.end(), s.begin() + 1, s.end() - 1);
    }
    EXPECT_EQ(payload, Bytes(message.begin() + 1, message.end() - 1)) << c.total;
  }
}

}  // namespace
}  // namespace output::codec
