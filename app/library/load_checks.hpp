#pragma once
// The checks that the library load at start runs on a read (or first-start)
// document before any service sees it, in their fixed order.

#include "core/library/document.hpp"
#include "core/result.hpp"

namespace app {

// The first failed check's message; nothing is changed.
[[nodiscard]] core::Result<void> check_loaded_document(const core::library::Data& document);

}  // namespace app
