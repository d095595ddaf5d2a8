/*
 * Checks the rules for a device and for its own MIDI destination at their limits. Each table row
 * gives a valid or slightly altered record to the check, and `message_of` turns the outcome into a
 * text to compare: empty for a pass, otherwise the Dutch message. The last test fixes the order in
 * which the two messages are given when both apply.
 */
#include "core/presets/device_check.hpp"

#include <gtest/gtest.h>

#include <string>

#include "test_support.hpp"

namespace core {
namespace {

using testing::message_of;

// Serves as the id of both devices and destinations, so a failing row fails on the member it
// changes and not on its id.
constexpr const char* uuid = "6f1c2a4e-8b1d-4c3e-9f2a-1b2c3d4e5f60";

// Passes every rule, with an empty port and all optional members unset. Rows that expect a refusal
// depend on this: if the base became invalid, they would pass for the wrong reason.
presets::Device valid_device() {
  return presets::Device{uuid, "Nord", 1, "0..127", "", std::nullopt, std::nullopt, std::nullopt, {}};
}

// The destination rules at their limits: UUID forms, a blank or long name, the exact transports.
TEST(CheckOwnMidiDestination, Rules) {
  // The id is accepted with hyphens, in braces, as a `urn:uuid:` name and as 32 bare digits. A
  // name may have 80 characters but not 81, and needs something other than white space. Transports
  // compare by exact case.
  const struct {
    presets::Destination destination;
    bool valid;
  } cases[] = {
      {{uuid, "Zaal", "rtp_midi"}, true},
      {{uuid, "Zaal", "android_midi"}, true},
      {{"{6f1c2a4e-8b1d-4c3e-9f2a-1b2c3d4e5f60}", "Zaal", "rtp_midi"}, true},
      {{"urn:uuid:6f1c2a4e-8b1d-4c3e-9f2a-1b2c3d4e5f60", "Zaal", "rtp_midi"}, true},
      {{"6f1c2a4e8b1d4c3e9f2a1b2c3d4e5f60", std::string(80, 'x'), "rtp_midi"}, true},
      {{uuid, std::string(81, 'x'), "rtp_midi"}, false},
      {{uuid, "", "rtp_midi"}, false},
      {{uuid, "   ", "rtp_midi"}, false},
      {{uuid, "\xE3\x80\x80", "rtp_midi"}, false},  // U+3000 alone is white space
      {{uuid, "Zaal\n", "rtp_midi"}, false},
      {{uuid, "Zaal", "RTP_MIDI"}, false},
      {{uuid, "Zaal", "usb"}, false},
      {{"Zaal", "Zaal", "rtp_midi"}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(message_of(presets::check_own_midi_destination(c.destination)),
              c.valid ? "" : "Ongeldige eigen MIDI-bestemming")
        << c.destination.id << " / " << c.destination.name << " / " << c.destination.transport;
  }
}

// The device rules at their limits, each on an otherwise valid device.
TEST(ValidateDevice, Rules) {
  const struct {
    const char* what;
    // The lambdas capture nothing, so they convert to plain function pointers.
    void (*change)(presets::Device&);
    bool valid;
  } cases[] = {
      {"valid", [](presets::Device&) {}, true},
      {"channel 16", [](presets::Device& d) { d.channel = 16; }, true},
      {"channel 0", [](presets::Device& d) { d.channel = 0; }, false},
      {"channel 17", [](presets::Device& d) { d.channel = 17; }, false},
      {"numbering 1..128", [](presets::Device& d) { d.numbering = "1..128"; }, true},
      {"numbering legacy:1", [](presets::Device& d) { d.numbering = "legacy:1"; }, true},
      {"numbering 0..128", [](presets::Device& d) { d.numbering = "0..128"; }, false},
      {"numbering Legacy:1", [](presets::Device& d) { d.numbering = "Legacy:1"; }, false},
      {"name of 80", [](presets::Device& d) { d.name = std::string(80, 'n'); }, true},
      {"name of 81", [](presets::Device& d) { d.name = std::string(81, 'n'); }, false},
      {"empty name", [](presets::Device& d) { d.name.clear(); }, false},
      {"name with a tab", [](presets::Device& d) { d.name = "a\tb"; }, false},
      {"port of 160", [](presets::Device& d) { d.port = std::string(160, 'p'); }, true},
      {"port of 161", [](presets::Device& d) { d.port = std::string(161, 'p'); }, false},
      {"id not a UUID", [](presets::Device& d) { d.id = "nord"; }, false},
      {"bad source id", [](presets::Device& d) { d.source_id = "a b"; }, false},
      {"empty source id", [](presets::Device& d) { d.source_id = ""; }, false},
  };
  for (const auto& c : cases) {
    // A fresh device for each row keeps one row's change from leaking into the next.
    auto device = valid_device();
    c.change(device);
    // All refusals share one message, so `what` is the only thing that tells which row failed.
    EXPECT_EQ(message_of(presets::validate_device(device)), c.valid ? "" : "MIDI-apparaat ongeldig") << c.what;
  }
}

// A bad destination answers first, even when the rest of the device is invalid too.
TEST(ValidateDevice, DestinationMessageComesFirst) {
  auto device = valid_device();
  // Channel 0 stays wrong through both checks. With the blank destination name the destination
  // message wins; once the name is mended, only the channel is left to refuse and the general
  // message appears.
  device.channel = 0;
  device.destination = presets::Destination{uuid, "   ", "rtp_midi"};
  EXPECT_EQ(message_of(presets::validate_device(device)), "Ongeldige eigen MIDI-bestemming");
  device.destination->name = "Zaal";
  EXPECT_EQ(message_of(presets::validate_device(device)), "MIDI-apparaat ongeldig");
}

}  // namespace
}  // namespace core
