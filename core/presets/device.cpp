#include "core/presets/device.hpp"

#include <array>
#include <string_view>

namespace core::presets {
namespace {

constexpr std::array<std::string_view, 3> destination_names{"id", "name", "transport"};
constexpr json::RecordShape destination_shape{"Destination", destination_names, json::Unknown::refuse, 3};

constexpr std::array<std::string_view, 9> device_names{
    "id", "name", "channel", "numbering", "port", "destination", "enabled", "source_id", "source_fields"};
constexpr json::RecordShape device_shape{"Device", device_names, json::Unknown::refuse, 5};

}  // namespace

json::Read<Destination> destination_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, destination_shape, notes));
  Destination d;
  CORE_TRY(d.id, r.text(0));
  CORE_TRY(d.name, r.text(1));
  CORE_TRY(d.transport, r.text(2));
  return d;
}

json::Value destination_to_value(const Destination& destination) {
  return {{"id", destination.id}, {"name", destination.name}, {"transport", destination.transport}};
}

json::Read<Device> device_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, device_shape, notes));
  Device d;
  CORE_TRY(d.id, r.text(0));
  CORE_TRY(d.name, r.text(1));
  CORE_TRY(const auto channel, r.unsigned_number(2, UINT8_MAX));
  d.channel = static_cast<std::uint8_t>(channel);
  CORE_TRY(d.numbering, r.text(3));
  CORE_TRY(d.port, r.text(4));
  CORE_TRY(d.destination, r.optional_nested<Destination>(5, destination_from_value));
  CORE_TRY(d.enabled, r.optional_flag(6));
  CORE_TRY(d.source_id, r.optional_text(7));
  CORE_TRY(d.source_fields,
           r.nested<records::SourceFields>(8, records::source_fields_from_value, records::SourceFields{}));
  return d;
}

json::Value device_to_value(const Device& device) {
  json::Value out = {{"id", device.id},
                     {"name", device.name},
                     {"channel", device.channel},
                     {"numbering", device.numbering},
                     {"port", device.port},
                     {"source_id", json::text_or_null(device.source_id)},
                     {"source_fields", records::source_fields_to_value(device.source_fields)}};
  if (device.destination) out["destination"] = destination_to_value(*device.destination);
  if (device.enabled) out["enabled"] = *device.enabled;
  return out;
}

}  // namespace core::presets
