/*
 * Builds jobs from a number and fixed values, so tests can address a job by uuid(n) and compare
 * whole journals.
 */
#pragma once
// Small journals for the journal's tests.

#include <string>

#include "output/journal/journal.hpp"

namespace output::journal::testing {

// A UUID text that differs by `n`.
inline std::string uuid(unsigned n) {
  std::string hex = std::to_string(n);
  // Zeros pad the last group to 12 characters: 42 becomes ten zeros and "42".
  return "00000000-0000-4000-8000-" + std::string(12 - hex.size(), '0') + hex;
}

inline Packet packet(std::uint32_t at_ms, std::uint8_t first_byte = 0x90) {
  return {at_ms, "Synth", "rtp_midi", core::text::Ipv4{10, 0, 0, 5}, 5004, {first_byte, 0x3C, 0x64}, {}};
}

inline Job job(unsigned n, std::string_view phase_name, std::optional<std::string> event = {}) {
  Job j;
  j.id = uuid(n);
  j.song_id = "song-" + std::to_string(n);
  j.title = "Nummer " + std::to_string(n);
  // Tests that queue this job must pass the same digest and generation.
  j.digest = std::string(64, 'a');
  j.generation = 1;
  j.automatic_event = std::move(event);
  j.phase = std::string(phase_name);
  j.packets = {packet(0)};
  return j;
}

}  // namespace output::journal::testing
