// The web service's replies as the online link reads them: the manifest of
// the band's devices and the pairing envelope. What reads is written again
// as the service writes it and reads back alike.

#include "cloud/records.hpp"
#include "core/json/canonical.hpp"
#include "fuzz/fuzz_support.hpp"

namespace {

using core::json::Value;

// A missing snapshot becomes an explicit null, so "current" and "previous" stand in each device's
// object whether or not there is a snapshot.
Value snapshot_value(const std::optional<cloud::Snapshot>& snapshot) {
  if (!snapshot) return nullptr;
  return Value{{"hash", snapshot->hash}, {"size", snapshot->size}};
}

std::string manifest_text(const cloud::Manifest& manifest) {
  Value devices = Value::array();
  for (const auto& device : manifest.devices)
    devices.push_back({{"id", device.id},
                       {"name", device.name},
                       {"current", snapshot_value(device.current)},
                       {"previous", snapshot_value(device.previous)}});
  return core::json::canonical_text(Value{{"protocol", manifest.protocol},
                                          {"device_id", manifest.device_id},
                                          {"devices", std::move(devices)},
                                          {"max_bytes", manifest.max_bytes}});
}

bool same_snapshot(const std::optional<cloud::Snapshot>& a, const std::optional<cloud::Snapshot>& b) {
  // Once both sides agree on has_value, an empty a means b is empty too; otherwise both hold a
  // snapshot and may be dereferenced.
  return a.has_value() == b.has_value() && (!a || (a->hash == b->hash && a->size == b->size));
}

bool same_manifest(const cloud::Manifest& a, const cloud::Manifest& b) {
  // The device counts must match before the loop, which indexes b.devices by positions taken from
  // a.devices.
  if (a.protocol != b.protocol || a.device_id != b.device_id || a.max_bytes != b.max_bytes ||
      a.devices.size() != b.devices.size())
    return false;
  // Devices are compared by position, so the same devices in another order count as a difference.
  for (std::size_t i = 0; i < a.devices.size(); ++i) {
    const auto& x = a.devices[i];
    const auto& y = b.devices[i];
    if (x.id != y.id || x.name != y.name || !same_snapshot(x.current, y.current) ||
        !same_snapshot(x.previous, y.previous))
      return false;
  }
  return true;
}

void check_manifest(std::string_view text) {
  const auto manifest = cloud::read_manifest(text);
  // A refused text is a normal outcome for fuzzed input; only a manifest that reads has to survive
  // the second reading.
  if (!manifest) return;
  const auto again = cloud::read_manifest(manifest_text(*manifest));
  fuzz::require(again && same_manifest(*again, *manifest), "the manifest written again reads back alike");
}

void check_envelope(std::string_view text) {
  const auto envelope = cloud::read_envelope(text);
  if (!envelope) return;
  // There are two layers here: the outer one tells whether the envelope read at all, the inner one
  // whether it holds a pairing. An envelope without a pairing is still a good one and is written
  // as {"pairing":null}; only a present pairing is reached through the double dereference.
  const std::string written = *envelope ? R"({"pairing":)" + cloud::pairing_text(**envelope) + "}" : R"({"pairing":null})";
  const auto again = cloud::read_envelope(written);
  fuzz::require(again && *again == *envelope, "the envelope written again reads back alike");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto text = fuzz::text_of(data, size);
  check_manifest(text);
  check_envelope(text);
  return 0;
}
