#pragma once
// Preset steps and their MIDI messages. Reading takes the shapes and the
// width of the numbers only: channel 0 or 200, a bank message without bank
// values or an empty raw message read fine and are judged by the MIDI
// message check (core/presets/midi_message_check.hpp), which also gives the
// bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/json/record.hpp"
#include "core/json/value.hpp"

namespace core::presets {

// The four kinds of MIDI message. Channels count 1 to 16 once checked;
// values are the wire values whatever numbering the device shows.
struct ProgramMessage {
  std::uint8_t channel = 1;
  std::optional<std::uint8_t> bank_msb;
  std::optional<std::uint8_t> bank_lsb;
  std::uint8_t program = 0;
  bool operator==(const ProgramMessage&) const = default;
};

struct BankMessage {
  std::uint8_t channel = 1;
  std::optional<std::uint8_t> bank_msb;
  std::optional<std::uint8_t> bank_lsb;
  bool operator==(const BankMessage&) const = default;
};

struct ControlMessage {
  std::uint8_t channel = 1;
  std::uint8_t controller = 0;
  std::uint8_t value = 0;
  bool operator==(const ControlMessage&) const = default;
};

struct RawMessage {
  std::vector<std::uint8_t> bytes;
  bool operator==(const RawMessage&) const = default;
};

// A MIDI message, tagged by `kind` in JSON.
struct Message {
  using Program = ProgramMessage;
  using Bank = BankMessage;
  using Control = ControlMessage;
  using Raw = RawMessage;

  std::variant<Program, Bank, Control, Raw> kind;

  bool operator==(const Message&) const = default;
};

// One timed message of a preset to one device.
struct Step {
  std::string device;          // a device id or a port name
  std::uint16_t delay_ms = 0;  // counted from the previous moment of the plan
  Message message;

  bool operator==(const Step&) const = default;
};

// The object with `kind` ("program", "bank", "control" or "raw") among the
// kind's members, or the array of the kind text and then every member of the
// kind in declared order (null for an unset bank value). A member the kind
// does not have is refused.
[[nodiscard]] json::Read<Message> message_from_value(const json::Value& value,
                                                     const json::Annotations* notes = nullptr);
// The array of steps, each the object of `device`, `delay_ms` and `message`
// or the array of exactly these three values.
[[nodiscard]] json::Read<std::vector<Step>> steps_from_value(const json::Value& value,
                                                             const json::Annotations* notes = nullptr);

// Unset bank values as null.
[[nodiscard]] json::Value message_to_value(const Message& message);
[[nodiscard]] json::Value step_to_value(const Step& step);
// The canonical texts of the two values above.
void append_message_text(std::string& out, const Message& message);
void append_step_text(std::string& out, const Step& step);

}  // namespace core::presets
