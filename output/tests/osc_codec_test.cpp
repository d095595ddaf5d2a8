/*
 * Checks the exact bytes of encoded OSC messages, and which addresses and values are refused. Most
 * cases build their input with message() and compare through encoded(), which gives spaced hex on
 * success and the error message on refusal. The limits are tested by size, since those messages
 * are too long to spell out.
 */
#include "output/codec/osc_codec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "output/routes/messages.hpp"

namespace output::codec {
namespace {

using core::presets::Osc;
using core::presets::OscValue;

std::string hex(const std::string& bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string out;
  // The loop variable is unsigned because plain char may be signed, and a byte such as FF would
  // then give a negative index into digits.
  for (const unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string encoded(const Osc& osc) {
  const auto out = encode_osc(osc);
  return out ? hex(*out) : out.error().message;
}

// The device name is fixed, since it does not show up in the encoded bytes.
Osc message(std::string address, std::optional<OscValue> value = {}, std::vector<OscValue> extra = {}) {
  return {"mixer", std::move(address), std::move(value), std::move(extra)};
}

// The byte layout of each argument kind and of the padding.
TEST(EncodeOsc, Vectors) {
  // Strings end in a NUL and are padded to a multiple of four, so the four characters of /abc take
  // eight bytes. Numbers are big-endian, and a message without a value still carries the type tag
  // string, a lone comma.
  const struct {
    Osc input;
    std::string_view expected;
  } cases[] = {
      {message("/mix/1", OscValue{7}), "2F 6D 69 78 2F 31 00 00 2C 69 00 00 00 00 00 07"},
      {message("/fx/on", OscValue{-1}), "2F 66 78 2F 6F 6E 00 00 2C 69 00 00 FF FF FF FF"},
      {message("/a", OscValue{0.5f}, {OscValue{std::string("ab")}}), "2F 61 00 00 2C 66 73 00 3F 00 00 00 61 62 00 00"},
      {message("/abc", OscValue{std::string("abc")}), "2F 61 62 63 00 00 00 00 2C 73 00 00 61 62 63 00"},
      {message("/go"), "2F 67 6F 00 2C 00 00 00"},
      {message("/x", OscValue{std::string("")}), "2F 78 00 00 2C 73 00 00 00 00 00 00"},
      {message("/n", OscValue{std::numeric_limits<std::int32_t>::min()}), "2F 6E 00 00 2C 69 00 00 80 00 00 00"},
      {message("/f", OscValue{-2.0f}), "2F 66 00 00 2C 66 00 00 C0 00 00 00"},
      {message("/f", OscValue{std::numeric_limits<float>::max()}), "2F 66 00 00 2C 66 00 00 7F 7F FF FF"},
  };
  for (const auto& c : cases) EXPECT_EQ(encoded(c.input), c.expected) << c.input.address;
}

// The address rules, checked before anything else.
TEST(EncodeOsc, Address) {
  const std::string ok_address = "/" + std::string(255, 'a');
  EXPECT_TRUE(encode_osc(message(ok_address)).ok());
  // 256 is already a multiple of four, so the terminating NUL costs four more bytes; the last four
  // are the empty tag string.
  EXPECT_EQ(encode_osc(message(ok_address)).value().size(), 256u + 4 + 4);
  const std::string refused[] = {
      "",           "mix",  "/" + std::string(256, 'a'), "/a b", "/a\tb", "/a\xC2\xA0", "/a\xE3\x80\x80", "/a\x7F",
      "/a\xC2\x85", "/\xFF"};
  for (const auto& address : refused) {
    // An invalid value does not hide the address fault.
    EXPECT_EQ(encoded(message(address, {}, {OscValue{1}})), messages::osc_address_invalid) << address;
  }
}

// Argument count and argument values.
TEST(EncodeOsc, Values) {
  // Fourteen extras and the value make 15 arguments, the most that pass. Their tags start at
  // offset 4, after the padded address.
  const std::vector<OscValue> fourteen(14, OscValue{1});
  EXPECT_TRUE(encode_osc(message("/a", OscValue{1}, fourteen)).ok());
  const auto tags_of_15 = encode_osc(message("/a", OscValue{1}, fourteen));
  EXPECT_EQ(tags_of_15->substr(4, 16), std::string(",iiiiiiiiiiiiiii"));
  const struct {
    const char* what;
    Osc input;
  } refused[] = {
      {"15 extra", message("/a", OscValue{1}, std::vector<OscValue>(15, OscValue{1}))},
      {"extra without value", message("/a", {}, {OscValue{1}})},
      {"infinity", message("/a", OscValue{std::numeric_limits<float>::infinity()})},
      {"NaN in extra", message("/a", OscValue{1}, {OscValue{std::nanf("")}})},
      {"4097 bytes", message("/a", OscValue{std::string(4097, 's')})},
      {"NUL", message("/a", OscValue{std::string("a\0b", 3)})},
  };
  for (const auto& c : refused) EXPECT_EQ(encoded(c.input), messages::osc_value_invalid) << c.what;
  // The parts are the address, the tags, the text, and four zero bytes because 4096 leaves no room
  // for the NUL.
  const auto longest = encode_osc(message("/a", OscValue{std::string(4096, 's')}));
  ASSERT_TRUE(longest.ok());
  EXPECT_EQ(longest->size(), 4u + 4 + 4096 + 4);
}

// The recorder's title datagram as the title link builds it.
TEST(EncodeOsc, TitleDatagram) {
  const Osc title{"local", "/divadi/recorder", OscValue{std::string("Song")}, {}};
  // The length is given because the literal holds NULs, at which the string would otherwise end:
  // 16 + 4 + 4 + 4 + 4 = 32.
  EXPECT_EQ(*encode_osc(title), std::string("/divadi/recorder\0\0\0\0,s\0\0Song\0\0\0\0", 32));
}

}  // namespace
}  // namespace output::codec
