/*
 * Pins down how devices and their destinations are read from JSON and written back. Both have an
 * object form and an array form, and the reader judges shape and number size only: ids such as
 * "id-1" and channel 0 read fine here, though `validate_device` refuses them. The write tests
 * compare canonical text and then read the written value again, so reader and writer have to
 * change together.
 */
#include "core/presets/device.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "test_support.hpp"

namespace core {
namespace {

using testing::read_text;

// Sets every member to something other than its default. `enabled` is false on purpose, since a
// reader that mixed up "false" and "absent" would still pass with true. Both the field test and
// the round trip use it.
constexpr const char* full_device = R"({
  "id": "6f1c2a4e-8b1d-4c3e-9f2a-1b2c3d4e5f60", "name": "Nord", "channel": 3,
  "numbering": "1..128", "port": "USB MIDI 1",
  "destination": {"id": "0a1b2c3d-4e5f-4071-8293-a4b5c6d7e8f9", "name": "Zaal", "transport": "rtp_midi"},
  "enabled": false, "source_id": "WF8YgV", "source_fields": {"active": "1", "color": "rood"}
})";

json::Read<presets::Device> read_device(std::string_view text) { return read_text(text, presets::device_from_value); }

// Every member of the object form lands in its field.
TEST(DeviceRead, ObjectFormFillsEveryField) {
  const auto device = read_device(full_device);
  ASSERT_TRUE(device.ok()) << device.error().describe();
  EXPECT_EQ(device->id, "6f1c2a4e-8b1d-4c3e-9f2a-1b2c3d4e5f60");
  EXPECT_EQ(device->name, "Nord");
  EXPECT_EQ(device->channel, 3);
  EXPECT_EQ(device->numbering, "1..128");
  EXPECT_EQ(device->port, "USB MIDI 1");
  ASSERT_TRUE(device->destination.has_value());
  EXPECT_EQ(device->destination->name, "Zaal");
  EXPECT_EQ(device->destination->transport, "rtp_midi");
  // Compared as an optional, so an unset member fails as well as a true one.
  EXPECT_EQ(device->enabled, std::optional<bool>(false));
  EXPECT_EQ(device->source_id, std::optional<std::string>("WF8YgV"));
  EXPECT_EQ(device->source_fields, (records::SourceFields{{"active", "1"}, {"color", "rood"}}));
}

// The array form needs the first five values; left-off and null values are absent.
TEST(DeviceRead, ArrayFormLeavesTrailingValuesOff) {
  // Five values are the minimum: id, name, channel, numbering and port. The refused shapes below
  // include an array that stops after four.
  const auto five = read_device(R"(["id-1", "Nord", 1, "0..127", ""])");
  ASSERT_TRUE(five.ok()) << five.error().describe();
  EXPECT_FALSE(five->destination.has_value());
  EXPECT_FALSE(five->enabled.has_value());
  EXPECT_FALSE(five->source_id.has_value());
  EXPECT_TRUE(five->source_fields.empty());

  // Null holds a place so that later values keep their positions: destination unset, `enabled`
  // true, source id unset, then the source fields. Ten values are refused below.
  const auto nine = read_device(R"(["id-1", "Nord", 1, "0..127", "", null, true, null, {"a": "b"}])");
  ASSERT_TRUE(nine.ok()) << nine.error().describe();
  EXPECT_FALSE(nine->destination.has_value());
  EXPECT_EQ(nine->enabled, std::optional<bool>(true));
  EXPECT_FALSE(nine->source_id.has_value());
  EXPECT_EQ(nine->source_fields.size(), 1u);
}

// The reader keeps channels 0 to 255 as they are and leaves the range to the check.
TEST(DeviceRead, ChannelIsAnyByte) {
  for (const char* channel : {"0", "17", "255"}) {
    // The channel is joined in without quotes, so it arrives as a JSON number; the text "1" is
    // refused in the next test.
    const auto device =
        read_device(std::string(R"({"id":"x","name":"n","numbering":"0..127","port":"","channel":)") + channel + "}");
    EXPECT_TRUE(device.ok()) << channel;
  }
}

// Shapes the reader refuses.
TEST(DeviceRead, RefusesBadShapes) {
  // Among these are a missing id, an unknown member, a repeated member and 256, one past a byte. A
  // channel of 1.0 fails although its value is whole, so numbers must be written as integers. Null
  // is refused for `port` and `source_fields`; an unset `source_id`, by contrast, is written as
  // null and reads back.
  const char* cases[] = {
      R"({"name":"n","channel":1,"numbering":"0..127","port":""})",
      R"({"id":"x","name":"n","channel":1,"numbering":"0..127","port":"","color":"rood"})",
      R"({"id":"x","id":"y","name":"n","channel":1,"numbering":"0..127","port":""})",
      R"({"id":"x","name":"n","channel":256,"numbering":"0..127","port":""})",
      R"({"id":"x","name":"n","channel":1.5,"numbering":"0..127","port":""})",
      R"({"id":"x","name":"n","channel":1.0,"numbering":"0..127","port":""})",
      R"({"id":"x","name":"n","channel":-1,"numbering":"0..127","port":""})",
      R"({"id":"x","name":"n","channel":"1","numbering":"0..127","port":""})",
      R"({"id":"x","name":"n","channel":1,"numbering":"0..127","port":null})",
      R"({"id":"x","name":"n","channel":1,"numbering":"0..127","port":"","enabled":"yes"})",
      R"({"id":"x","name":"n","channel":1,"numbering":"0..127","port":"","source_fields":{"a":1}})",
      R"({"id":"x","name":"n","channel":1,"numbering":"0..127","port":"","source_fields":null})",
      R"({"id":"x","name":"n","channel":1,"numbering":"0..127","port":"","destination":"Zaal"})",
      R"({"id":"x","name":"n","channel":1,"numbering":"0..127","port":"","destination":["a","b"]})",
      R"({"id":"x","name":"n","channel":1,"numbering":"0..127","port":"","destination":["a","b",3]})",
      R"({"id":"x","name":"n","channel":1,"numbering":"0..127","port":"",
          "destination":{"id":"a","name":"b","transport":"rtp_midi","port":"c"}})",
      R"(["x", "n", 1, "0..127"])",
      R"(["x", "n", 1, "0..127", "", null, null, null, {}, 1])",
      R"("x")",
  };
  for (const char* text : cases) EXPECT_FALSE(read_device(text).ok()) << text;
}

// Without destination and `enabled` the writer gives exactly the seven other keys.
TEST(DeviceWrite, LeavesUnsetDestinationAndEnabledOut) {
  // The unset optionals are not treated alike: `source_id` is still written, as null, while
  // `destination` and `enabled` are left out altogether. Empty source fields come out as an empty
  // object.
  presets::Device device{"id-1", "Nord", 1, "0..127", "", std::nullopt, std::nullopt, std::nullopt, {}};
  EXPECT_EQ(
      json::canonical_text(presets::device_to_value(device)),
      R"({"channel":1,"id":"id-1","name":"Nord","numbering":"0..127","port":"","source_fields":{},"source_id":null})");
}

// Reading what the writer wrote gives the same device, set and unset members alike.
TEST(DeviceWrite, RoundTrips) {
  const auto device = read_device(full_device);
  ASSERT_TRUE(device.ok());
  const auto again = presets::device_from_value(presets::device_to_value(*device));
  ASSERT_TRUE(again.ok()) << again.error().describe();
  // Compares whole devices, so a member that the writer forgets shows up here without a line of
  // its own.
  EXPECT_EQ(*again, *device);

  // Covers the unset side: two members return from being left out and `source_id` from null. The
  // port of one space must come back untrimmed.
  presets::Device bare{"id-2", "Rack", 16, "legacy:2", " ", std::nullopt, std::nullopt, std::nullopt, {}};
  const auto bare_again = presets::device_from_value(presets::device_to_value(bare));
  ASSERT_TRUE(bare_again.ok());
  EXPECT_EQ(*bare_again, bare);
}

// A destination reads from its object or from exactly three texts, and writes its three keys.
TEST(DestinationRead, BothFormsAndWriter) {
  const auto from_array = read_text(R"(["a", "Zaal", "android_midi"])", presets::destination_from_value);
  ASSERT_TRUE(from_array.ok());
  EXPECT_EQ(*from_array, (presets::Destination{"a", "Zaal", "android_midi"}));
  EXPECT_EQ(json::canonical_text(presets::destination_to_value(*from_array)),
            R"({"id":"a","name":"Zaal","transport":"android_midi"})");
  // Unlike a device, a destination has no optional members: a missing transport is refused, and so
  // is a fourth array value.
  EXPECT_FALSE(read_text(R"({"id":"a","name":"Zaal"})", presets::destination_from_value).ok());
  EXPECT_FALSE(read_text(R"(["a", "Zaal", "rtp_midi", "x"])", presets::destination_from_value).ok());
}

}  // namespace
}  // namespace core
