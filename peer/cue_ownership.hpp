#pragma once
// The MIDI role ownership this device stands for, from the library's band
// binding and the settings' copy of it.

#include <optional>

#include "core/result.hpp"
#include "peer/config/settings.hpp"
#include "core/view/library_access.hpp"

namespace peer {

// Without a binding, the settings' `cue_owner`. A binding of another group
// than the settings' key: "Herstel eerst de bewaarde bandkoppeling of
// ontkoppel bewust". Otherwise the binding's ownership, or, when the settings
// hold one too, the longer of the two where one history continues the other
// and neither is in conflict, else the binding's marked as a conflict.
[[nodiscard]] core::Result<std::optional<Ownership>> local_cue_ownership(core::view::SharedLibrary& library,
                                                                         const Config& settings);

}  // namespace peer
