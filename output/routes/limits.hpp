#pragma once
// The output's sizes and counts, in one place.

#include <cstddef>
#include <string_view>

namespace output {

inline constexpr std::size_t max_routes = 32;
inline constexpr std::size_t max_routes_file_bytes = 32'768;
inline constexpr std::size_t max_route_key_bytes = 240;
inline constexpr std::size_t max_route_name_bytes = 120;
inline constexpr std::size_t min_service_bytes = 23;
inline constexpr std::size_t max_service_bytes = 240;
inline constexpr std::size_t max_target_text_bytes = 240;
inline constexpr std::size_t max_target_port = 31;

inline constexpr std::size_t max_journal_jobs = 64;
inline constexpr std::size_t max_job_packets = 1024;
inline constexpr std::size_t max_journal_bytes = 2'097'152;

inline constexpr std::size_t max_segment_bytes = 1024;
inline constexpr std::size_t max_osc_address_bytes = 256;
inline constexpr std::size_t max_osc_string_bytes = 4096;
inline constexpr std::size_t max_osc_extra = 14;

inline constexpr std::size_t max_discovered_sessions = 32;
inline constexpr std::size_t max_events_per_absorb = 256;

// The mDNS service type of RTP-MIDI sessions; a session's full name is its
// instance name followed by this.
inline constexpr std::string_view apple_midi_service = "_apple-midi._udp.local.";

}  // namespace output
