#pragma once
// This device as the band's other devices, the web service and onboarding
// know it.

#include "core/json/value.hpp"
#include "core/library/document.hpp"

namespace core::view {

// `id` (the document's actor, which is the device id), `name`, `platform`
// and `model`, all texts.
[[nodiscard]] json::Value device_identity_value(const library::Data& document);

}  // namespace core::view
