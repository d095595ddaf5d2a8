/*
 * Keeps the traffic meter in memory and mirrors it to a JSON file after each recorded tunnel.
 * Reading is all or nothing: one bad member discards the stored meter, and read_meter then starts
 * from an empty one. The hour figures are neither written nor read, so they last only as long as
 * the meter in memory.
 */
#include "network/gateway/meter.hpp"

#include <array>

#include "core/files/read_limited.hpp"
#include "core/files/write_file_atomically.hpp"
#include "core/json/reader.hpp"
#include "core/json/record.hpp"

namespace network::gateway {
namespace {

constexpr std::array<std::string_view, 6> meter_members{"day", "requests", "up", "down", "abnormal", "log"};
constexpr core::json::RecordShape meter_shape{"Meter", meter_members, core::json::Unknown::skip, 0};

}  // namespace

std::optional<Meter> parse_meter(std::string_view text) {
  auto document = core::json::read_document(text, meter_file_limit);
  if (!document) return std::nullopt;
  auto reader = core::json::RecordReader::open(document->value, meter_shape, &document->notes);
  if (!reader) return std::nullopt;
  Meter meter;
  // In the order of the first four names in meter_members, because the loop index serves both as
  // the member's position and as the counter's.
  std::uint64_t* counters[] = {&meter.day, &meter.requests, &meter.up, &meter.down};
  for (std::size_t i = 0; i < 4; ++i) {
    const auto number = reader->unsigned_number(i, UINT64_MAX, 0);
    if (!number) return std::nullopt;
    *counters[i] = *number;
  }
  const auto abnormal = reader->flag(4, false);
  if (!abnormal) return std::nullopt;
  meter.abnormal = *abnormal;
  if (const auto* log = reader->member(5)) {
    if (!log->is_array()) return std::nullopt;
    meter.log = log->get<core::json::Array>();
  }
  return meter;
}

Meter read_meter(const std::string& data_dir) {
  const auto read = core::files::read_limited(data_dir + "/gateway-meter.json", meter_file_limit);
  if (read.outcome != core::files::LimitedRead::Outcome::text) return {};
  return parse_meter(read.text).value_or(Meter{});
}

std::string meter_text(const Meter& meter) {
  return "{\"day\":" + std::to_string(meter.day) + ",\"requests\":" + std::to_string(meter.requests) +
         ",\"up\":" + std::to_string(meter.up) + ",\"down\":" + std::to_string(meter.down) +
         ",\"abnormal\":" + (meter.abnormal ? "true" : "false") + ",\"log\":" + core::json::Value(meter.log).dump() +
         "}";
}

void record_transfer(GatewayState& state, std::string_view device, std::uint64_t up, std::uint64_t down) {
  // Held until the file is written, so that of two tunnels ending together the older meter cannot
  // overwrite the newer one.
  const std::lock_guard lock(state.meter_lock);
  Meter& meter = state.meter;
  const std::uint64_t now = state.clocks.unix_seconds();
  // Whole days since 1970 in UTC: second 1,000,000 falls in day 11. A new day replaces the whole
  // meter, the log included.
  if (now / 86'400 != meter.day) meter = Meter{now / 86'400};
  if (now / 3'600 != meter.hour) {
    meter.hour = now / 3'600;
    meter.hour_bytes = 0;
  }
  ++meter.requests;
  meter.up += up;
  meter.down += down;
  meter.hour_bytes += up + down;
  // Set anew with each tunnel, so the first small one in a new hour clears it. Exactly 524,288,000
  // bytes is not yet abnormal.
  meter.abnormal = meter.hour_bytes > abnormal_hour_bytes;
  meter.log.push_back({{"device", device}, {"down", down}, {"time", now}, {"up", up}});
  // One entry is added per call, so removing one is enough: the 101st pushes out the oldest.
  if (meter.log.size() > meter_log_entries) meter.log.erase(meter.log.begin());
  (void)core::files::write_file_atomically(state.data_dir + "/gateway-meter.json", meter_text(meter));
}

}  // namespace network::gateway
