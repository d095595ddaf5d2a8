#pragma once
// The loaded library: the live library document and its show-time fields,
// run through the action dispatcher. The caller holds the lock of
// `LibraryState` for every call.

#include <memory>

#include "app/library/library_state.hpp"
#include "core/live/action_call.hpp"
#include "core/library/save.hpp"

namespace app {

// `inputs` must outlive the library; `title_sender` may be null (no title
// link to the mixer app).
[[nodiscard]] std::unique_ptr<core::view::LibraryAccess> loaded_library(core::library::LibraryState state,
                                                                        core::text::PlatformInputs& inputs,
                                                                        core::live::TitleSender* title_sender);

}  // namespace app
