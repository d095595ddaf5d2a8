#pragma once
// The output routes: where the cues of one source go. A different record
// from the MIDI route choice `core::Route` of a preset step.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/text/ipv4.hpp"

namespace output {

// The Bluetooth or USB MIDI device of a route that the Android app drives.
struct Target {
  std::optional<std::string> ble_name;
  std::optional<std::string> ble_address;  // six groups of two hex digits, ":" between
  std::optional<std::string> usb_name;
  std::optional<std::string> usb_id;
  std::uint8_t port = 0;  // the device's input, from 0

  bool operator==(const Target&) const = default;
};

struct Route {
  std::string key;        // "osc:" + device, "midi:named:" + port, "midi:destination:" + id
  std::string name;       // shown to the user
  std::string transport;  // "rtp_midi", "osc" or "android_midi"; any text reads, the check decides
  std::optional<core::text::Ipv4> host;
  std::uint16_t port = 0;              // for an RTP-MIDI session its control port
  std::optional<std::string> service;  // full mDNS name of a found RTP-MIDI session
  bool broadcast = false;              // also serves steps to all ports
  std::optional<Target> android;

  bool operator==(const Route&) const = default;
};

// In the order the front end sent them; replaced whole, never changed in place.
using RouteList = std::vector<Route>;

}  // namespace output
