#pragma once
// `output/samples_mode`: a new sample route. Leaving "usb" while the
// recorder app plays is refused; every switch stops device audio and
// switches output off before the route is stored.

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "output/samples/sample_actions.hpp"

namespace output::samples {

[[nodiscard]] core::Result<void> switch_route(const SampleContext& context, const core::json::Value& body);

}  // namespace output::samples
