#pragma once
// Presets, steps and devices for the planning, navigation and proof-run
// tests, built as records so that each test shows only what it varies.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/presets/device.hpp"
#include "core/presets/preset.hpp"

namespace core::testing {

// A UUID text per number, in the form the library writes.
inline std::string preset_uuid(int i) {
  const std::string digits = std::to_string(i);
  return "1b4e28ba-2fa1-41d2-883f-" + std::string(12 - digits.size(), '0') + digits;
}

inline presets::Preset make_preset(std::string id, std::vector<presets::Step> steps = {}, std::string name = "Preset") {
  presets::Preset p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.steps = std::move(steps);
  return p;
}

inline presets::Step program_step(std::string device, std::uint16_t delay_ms, std::uint8_t program,
                                  std::uint8_t channel = 1) {
  return presets::Step{std::move(device), delay_ms,
                       presets::Message{presets::ProgramMessage{channel, std::nullopt, std::nullopt, program}}};
}

inline presets::Step control_step(std::string device, std::uint16_t delay_ms, std::uint8_t controller,
                                  std::uint8_t value) {
  return presets::Step{std::move(device), delay_ms, presets::Message{presets::ControlMessage{1, controller, value}}};
}

inline presets::Step raw_step(std::string device, std::uint16_t delay_ms, std::vector<std::uint8_t> bytes) {
  return presets::Step{std::move(device), delay_ms, presets::Message{presets::RawMessage{std::move(bytes)}}};
}

inline presets::Osc osc_message(std::string route, std::string address) {
  return presets::Osc{std::move(route), std::move(address), presets::OscValue{std::int32_t{1}}, {}};
}

inline presets::Device make_device(std::string id, std::string name = "Nord") {
  presets::Device d;
  d.id = std::move(id);
  d.name = std::move(name);
  d.numbering = "0..127";
  return d;
}

}  // namespace core::testing
