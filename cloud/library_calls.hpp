#pragma once
// The live library as the online link reaches it: under the library's lock,
// which the caller takes after `state` when it holds both. A poisoned
// library lock answers "Herstart de bandapp".

#include <string>

#include "cloud/shared_state.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace cloud {

// Runs `work` under the library lock.
[[nodiscard]] core::Result<core::json::Value> with_library(SharedState& shared,
                                                           const core::view::SharedLibrary::Work& work);

// This device as the web service knows it: `id`, `name`, `platform`,
// `model` of the library's identity.
[[nodiscard]] core::Result<core::json::Value> device_identity(SharedState& shared);

}  // namespace cloud
