/*
 * Checks a MIDI message by its kind and turns one that passes into wire bytes. check_midi_message
 * picks the check for the kind held in the variant; validate_midi_message runs that same check and
 * only then calls bytes_of, which depends on it because it encodes channel and values without
 * testing them again. Raw bytes are walked by a small parser that tracks running status, and go
 * out unchanged.
 */
#include "core/presets/midi_message_check.hpp"

#include <optional>
#include <span>

#include "core/presets/messages.hpp"

namespace core::presets {
namespace {

// The low four bits of this and the next status are free for the channel, 0 to 15 on the wire.
constexpr std::uint8_t control_change = 0xB0;
constexpr std::uint8_t program_change = 0xC0;
constexpr std::uint8_t bank_select_msb = 0x00;
constexpr std::uint8_t bank_select_lsb = 0x20;
constexpr std::uint8_t sysex_start = 0xF0;
constexpr std::uint8_t sysex_end = 0xF7;
constexpr std::size_t most_raw_bytes = 4096;

// F9 and FD are left out on purpose of the test: they are undefined, so they fall through to
// data_bytes, which gives none for them.
bool is_real_time(std::uint8_t b) { return b == 0xF8 || b == 0xFA || b == 0xFB || b == 0xFC || b == 0xFE || b == 0xFF; }

// The data bytes a status byte takes; none for the undefined status bytes
// and a lone F7, which no stream may hold.
std::optional<int> data_bytes(std::uint8_t status) {
  // Must come before the wider range below, which also covers C0 to DF and would ask for two data
  // bytes.
  if (status >= 0xC0 && status <= 0xDF) return 1;
  if (status >= 0x80 && status <= 0xEF) return 2;
  if (status == 0xF1 || status == 0xF3) return 1;
  if (status == 0xF2) return 2;
  if (status == 0xF6) return 0;
  return std::nullopt;
}

// Channel and system common messages with all their data bytes (running
// status only after a channel message), system exclusive closed by F7, and
// real-time bytes anywhere, also inside other messages.
bool is_complete_midi_stream(std::span<const std::uint8_t> bytes) {
  std::uint8_t running = 0;  // the channel status that data bytes repeat; 0 for none
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = bytes[i];
    // Leaves running as it is, so 90 3C 40 F8 3E 40 is still two complete messages.
    if (is_real_time(b)) {
      ++i;
      continue;
    }
    if (b == sysex_start) {
      // Stops at F7 or at the end of the input. Real-time bytes may sit inside, so F0 01 F8 02 F7
      // passes, while F0 01 90 fails on the 90.
      for (++i; i < bytes.size() && bytes[i] != sysex_end; ++i)
        if (bytes[i] >= 0x80 && !is_real_time(bytes[i])) return false;
      if (i == bytes.size()) return false;
      ++i;
      // Data bytes after a system exclusive message need a new status byte first.
      running = 0;
      continue;
    }
    if (b >= 0x80) {
      // A system common status ends running status too: 90 3C 40 F6 3C 40 is refused at the second
      // 3C.
      running = b < 0xF0 ? b : 0;
      ++i;
    } else if (running == 0) {
      return false;
    }
    // With running status i has not moved, so b itself is read below as the first data byte. In 90
    // 3C 40 3E 40 the 3E repeats status 90, and the loop takes 3E and 40.
    const auto need = data_bytes(b >= 0x80 ? b : running);
    if (!need) return false;
    for (int left = *need; left > 0;) {
      if (i == bytes.size()) return false;
      const auto d = bytes[i++];
      // Skipped without lowering left, so a real-time byte between two data bytes does not count
      // as one of them.
      if (is_real_time(d)) continue;
      if (d >= 0x80) return false;
      --left;
    }
  }
  return true;
}

bool valid_channel(std::uint8_t channel) { return channel >= 1 && channel <= 16; }
// An unset bank value passes; a plain byte converts to a set optional and is always compared.
bool valid_value(std::optional<std::uint8_t> value) { return !value || *value <= 127; }

void append_bank_select(std::vector<std::uint8_t>& out, std::uint8_t status, std::optional<std::uint8_t> msb,
                        std::optional<std::uint8_t> lsb) {
  // Channel 1 with MSB 1 and LSB 2 gives B0 00 01 B0 20 02; an unset half adds nothing.
  if (msb) out.insert(out.end(), {status, bank_select_msb, *msb});
  if (lsb) out.insert(out.end(), {status, bank_select_lsb, *lsb});
}

Result<void> check_program(const Message::Program& m) {
  if (!valid_channel(m.channel)) return fail(messages::midi_channel_range);
  if (!valid_value(m.bank_msb) || !valid_value(m.bank_lsb) || !valid_value(m.program))
    return fail(messages::midi_values_range);
  return ok();
}

Result<void> check_bank(const Message::Bank& m) {
  if (!valid_channel(m.channel)) return fail(messages::midi_channel_range);
  if (!valid_value(m.bank_msb) || !valid_value(m.bank_lsb)) return fail(messages::midi_values_range);
  if (!m.bank_msb && !m.bank_lsb) return fail(messages::empty_bank_message);
  return ok();
}

Result<void> check_control(const Message::Control& m) {
  if (!valid_channel(m.channel)) return fail(messages::midi_channel_range);
  if (!valid_value(m.controller) || !valid_value(m.value)) return fail(messages::midi_values_range);
  return ok();
}

Result<void> check_raw(const Message::Raw& m) {
  // The empty case needs its own test, since the parser's loop never runs on no bytes and would
  // return true.
  if (m.bytes.empty() || m.bytes.size() > most_raw_bytes || !is_complete_midi_stream(m.bytes))
    return fail(messages::raw_midi_invalid);
  return ok();
}

// The bytes of a message that passed its check: at most two bank selects
// and a program change.
std::vector<std::uint8_t> bytes_of(const Message& message) {
  if (const auto* m = std::get_if<Message::Raw>(&message.kind)) return m->bytes;
  std::vector<std::uint8_t> out;
  // The longest result built here: two bank selects of three bytes and a program change of two.
  out.reserve(8);
  if (const auto* m = std::get_if<Message::Program>(&message.kind)) {
    // The check has limited the channel to 1 to 16, so this is 0 to 15 and fits the low four bits;
    // channel 0 would wrap to 255 and overwrite the status.
    const auto c = static_cast<std::uint8_t>(m->channel - 1);
    append_bank_select(out, control_change | c, m->bank_msb, m->bank_lsb);
    out.insert(out.end(), {static_cast<std::uint8_t>(program_change | c), m->program});
  } else if (const auto* m = std::get_if<Message::Bank>(&message.kind)) {
    append_bank_select(out, control_change | (m->channel - 1), m->bank_msb, m->bank_lsb);
  } else if (const auto* m = std::get_if<Message::Control>(&message.kind)) {
    out.insert(out.end(), {static_cast<std::uint8_t>(control_change | (m->channel - 1)), m->controller, m->value});
  }
  return out;
}

}  // namespace

Result<void> check_midi_message(const Message& message) {
  if (const auto* m = std::get_if<Message::Program>(&message.kind)) return check_program(*m);
  if (const auto* m = std::get_if<Message::Bank>(&message.kind)) return check_bank(*m);
  if (const auto* m = std::get_if<Message::Control>(&message.kind)) return check_control(*m);
  return check_raw(*std::get_if<Message::Raw>(&message.kind));
}

Result<std::vector<std::uint8_t>> validate_midi_message(const Message& message) {
  CORE_CHECK(check_midi_message(message));
  return bytes_of(message);
}

}  // namespace core::presets
