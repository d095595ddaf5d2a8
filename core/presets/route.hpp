#pragma once
// Which MIDI output a device's bytes take. How each kind maps onto the
// configured output routes is the output's business.

#include <optional>
#include <string>
#include <variant>

#include "core/json/value.hpp"
#include "core/presets/device.hpp"
#include "core/presets/trigger_settings.hpp"

namespace core::presets {

struct Route {
  // Every output route that takes part in sending to all ports.
  struct AllPorts {
    bool operator==(const AllPorts&) const = default;
  };
  // The output route of one named source port.
  struct Named {
    std::string port;
    bool operator==(const Named&) const = default;
  };
  // The device's own destination.
  struct ToDestination {
    Destination destination;
    bool operator==(const ToDestination&) const = default;
  };

  std::variant<AllPorts, Named, ToDestination> kind;

  bool operator==(const Route&) const = default;
};

// The object tagged by `kind` ("all_ports", "named" with `port`,
// "destination" with `destination`).
[[nodiscard]] json::Value route_to_value(const Route& route);

// Whether the user has the device switched on. Unset follows the import
// source, which marks a device it has switched off with the field "active"
// holding exactly "0".
[[nodiscard]] bool device_is_on(const Device& device);

// The route of a step addressed to `device`, or none when the device takes no
// part in sending: switched off, or the import source's sampler while no
// external sampler plays the samples. An own destination wins over a port.
[[nodiscard]] std::optional<Route> route_of_device(const Device& device, const TriggerSettings& settings);

}  // namespace core::presets
