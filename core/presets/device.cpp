/*
 * Reads and writes MIDI devices and their destinations through two constexpr record tables, the
 * destination's nested in the device's. Reader and writer of a record use the same table, so a
 * change of member there reaches both. Nothing here judges whether a value makes sense.
 */
#include "core/presets/device.hpp"

#include "core/json/record_table.hpp"

namespace core::presets {
namespace {

using json::Missing;
using json::Written;

constexpr auto destination_table = json::record_table<Destination>(
    "Destination", json::Unknown::refuse, 3, json::member("id", &Destination::id),
    json::member("name", &Destination::name), json::member("transport", &Destination::transport));

// The first five members are those an array must hold, and the other four may be missing from its
// end. A new member belongs last, or existing arrays would be read into the wrong fields.
constexpr auto device_table =
    json::record_table<Device>("Device", json::Unknown::refuse, 5, json::member("id", &Device::id),
                               json::member("name", &Device::name), json::member("channel", &Device::channel),
                               json::member("numbering", &Device::numbering), json::member("port", &Device::port),
                               json::nested("destination", &Device::destination, destination_from_value,
                                            destination_to_value, Missing::refuse, Written::unless_default),
                               json::member("enabled", &Device::enabled, Missing::refuse, Written::unless_default),
                               json::member("source_id", &Device::source_id),
                               json::nested("source_fields", &Device::source_fields, records::source_fields_from_value,
                                            records::source_fields_to_value, Missing::keep_default));

}  // namespace

json::Read<Destination> destination_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(destination_table, value, notes);
}

json::Value destination_to_value(const Destination& destination) {
  return json::record_to_value(destination_table, destination);
}

// Only the width of a number is held here: channel 200 fits the byte and is read, 300 is refused.
json::Read<Device> device_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(device_table, value, notes);
}

json::Value device_to_value(const Device& device) { return json::record_to_value(device_table, device); }

}  // namespace core::presets
