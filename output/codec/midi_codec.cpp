/*
 * Splits raw MIDI bytes into complete messages, and cuts a message too long for one packet into
 * segments. The splitter relies on the raw check it runs first: its loops read ahead without
 * testing for the end of the input. Running status lives within a single call, so no state passes
 * between calls.
 */
#include "output/codec/midi_codec.hpp"

#include <cassert>
#include <string>

#include "core/presets/midi_message_check.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/messages.hpp"

namespace output::codec {
namespace {

constexpr std::uint8_t sysex_start = 0xF0;
constexpr std::uint8_t sysex_end = 0xF7;
// Leaves room for the two framing bytes around each chunk.
constexpr std::size_t chunk_bytes = max_segment_bytes - 2;

bool is_real_time(std::uint8_t b) { return b >= 0xF8; }

// Data bytes after a status byte that the raw check let through.
std::size_t data_bytes(std::uint8_t status) {
  if (status >= 0xC0 && status <= 0xDF) return 1;
  if (status < 0xF0) return 2;
  if (status == 0xF1 || status == 0xF3) return 1;
  if (status == 0xF2) return 2;
  return 0;
}

}  // namespace

core::Result<std::vector<Bytes>> encode_midi(std::span<const std::uint8_t> bytes) {
  CORE_CHECK(core::presets::validate_midi_message(
      core::presets::Message{core::presets::RawMessage{Bytes(bytes.begin(), bytes.end())}}));
  std::vector<Bytes> out;
  std::uint8_t running = 0;  // the channel status that data bytes repeat; 0 for none
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto b = bytes[i];
    if (is_real_time(b)) {
      out.push_back({b});
      ++i;
      continue;
    }
    if (b == sysex_start) {
      std::size_t end = i + 1;
      // The raw check has made sure of a closing F7, so the scan needs no bounds test.
      for (; bytes[end] != sysex_end; ++end)
        if (bytes[end] >= 0x80) return core::fail(std::string(messages::realtime_in_sysex));
      out.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(i),
                       bytes.begin() + static_cast<std::ptrdiff_t>(end + 1));
      // Data bytes after a SysEx may not fall back on an earlier channel status.
      running = 0;
      i = end + 1;
      continue;
    }
    std::uint8_t status = running;
    if (b >= 0x80) {
      status = b;
      // Channel statuses are kept and system common ones clear them: 90 3C 40 3E 40 gives 90 3C 40
      // and 90 3E 40.
      running = b < 0xF0 ? b : 0;
      ++i;
    }
    assert(status != 0);
    Bytes message{status};
    for (auto left = data_bytes(status); left > 0; ++i) {
      // Goes out ahead of the unfinished message and does not count as data: 90 F8 3C 40 gives F8,
      // then 90 3C 40.
      if (is_real_time(bytes[i])) {
        out.push_back({bytes[i]});
        continue;
      }
      message.push_back(bytes[i]);
      --left;
    }
    out.push_back(std::move(message));
  }
  return out;
}

std::vector<Bytes> segment_sysex(const Bytes& message) {
  if (message.size() <= max_segment_bytes) return {message};
  assert(message.front() == sysex_start && message.back() == sysex_end);
  std::vector<Bytes> segments;
  const std::size_t payload_end = message.size() - 1;
  // Starts past the F0 and stops before the F7, as each segment gets its own framing. A message of
  // 2500 bytes has 2498 in between, cut into 1022, 1022 and 454.
  for (std::size_t at = 1; at < payload_end; at += chunk_bytes) {
    const std::size_t end = std::min(at + chunk_bytes, payload_end);
    Bytes segment{at == 1 ? sysex_start : sysex_end};
    segment.insert(segment.end(), message.begin() + static_cast<std::ptrdiff_t>(at),
                   message.begin() + static_cast<std::ptrdiff_t>(end));
    segment.push_back(end == payload_end ? sysex_end : sysex_start);
    segments.push_back(std::move(segment));
  }
  return segments;
}

}  // namespace output::codec
