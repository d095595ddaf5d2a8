#pragma once
// The library load at start: `library.json` from the data folder, or the
// document of a first start; every check; the automatic merges of both
// stores, saved before any service starts. The file is never changed when
// it cannot be read or fails a check.

#include "app/library/loader.hpp"
#include "core/text/platform_inputs.hpp"

namespace app {

// `inputs` must outlive the loader and what it loads.
[[nodiscard]] std::unique_ptr<LibraryLoader> file_library_loader(core::text::PlatformInputs& inputs);

// The system's random source and clock.
[[nodiscard]] core::text::PlatformInputs& system_inputs();

}  // namespace app
