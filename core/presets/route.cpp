/*
 * Chooses the route for a device from its switch, the trigger settings and its own destination or
 * port, and writes routes as JSON.
 */
#include "core/presets/route.hpp"

namespace core::presets {
namespace {

// The import source's id of its sample player device.
constexpr std::string_view sampler_source_id = "WF8YgV";

}  // namespace

json::Value route_to_value(const Route& route) {
  if (const auto* named = std::get_if<Route::Named>(&route.kind)) return {{"kind", "named"}, {"port", named->port}};
  if (const auto* own = std::get_if<Route::ToDestination>(&route.kind))
    return {{"kind", "destination"}, {"destination", destination_to_value(own->destination)}};
  return {{"kind", "all_ports"}};
}

bool device_is_on(const Device& device) {
  // The user's explicit choice overrides the imported field in both directions.
  if (device.enabled) return *device.enabled;
  const auto active = device.source_fields.find("active");
  return active == device.source_fields.end() || active->second != "0";
}

std::optional<Route> route_of_device(const Device& device, const TriggerSettings& settings) {
  if (!device_is_on(device)) return std::nullopt;
  // Tested before destination and port, so neither of them brings the sampler back in.
  if (!settings.external_sampler && device.source_id == sampler_source_id) return std::nullopt;
  if (device.destination) return Route{Route::ToDestination{*device.destination}};
  if (!device.port.empty()) return Route{Route::Named{device.port}};
  // A device that takes part but has neither destination nor port sends to all ports.
  return Route{Route::AllPorts{}};
}

}  // namespace core::presets
