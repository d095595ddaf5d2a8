#pragma once
// The live library as the services that work on it directly reach it (the
// output, and the peer service's sessions): each call runs under the
// library lock of `LibraryState`.

#include <memory>

#include "app/library/library_state.hpp"
#include "output/state/library_seam.hpp"

namespace app {

// "Herstart de app" when the library lock is poisoned; a library without a
// live document (a stand-in) refuses with the same text, and the work does
// not run.
[[nodiscard]] std::shared_ptr<output::LibrarySeam> library_seam(std::shared_ptr<LibraryState> library);

}  // namespace app
