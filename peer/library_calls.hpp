#pragma once
// The live library as the peer service reaches it: through the one library
// seam, `core::view::SharedLibrary`. Each call takes the library lock for
// itself and reads or changes what it needs under that one hold, so a
// caller holding the band-state lock keeps the lock order. Each answers
// "Herstart de bandapp" when a holder of the library lock failed; they work
// also where the program runs without a library (only the digest, no
// binding).

#include <optional>
#include <string>
#include <utility>

#include "core/json/object_pieces.hpp"
#include "core/json/value.hpp"
#include "core/records/cue_records.hpp"
#include "core/result.hpp"
#include "core/show/position_records.hpp"
#include "core/text/platform_inputs.hpp"
#include "core/view/library_access.hpp"

namespace peer {

// A copy of the document's band binding.
[[nodiscard]] core::Result<std::optional<core::records::CueBinding>> cue_binding(core::view::SharedLibrary& library);

// Puts `binding` (none removes it) in place and saves the library; the
// library's own messages when it refuses or cannot save.
[[nodiscard]] core::Result<void> set_cue_binding(core::view::SharedLibrary& library,
                                                 std::optional<core::records::CueBinding> binding);

// What the status shows of the document, at the wall clock of `inputs`.
[[nodiscard]] core::Result<core::view::LibraryFacts> library_facts(core::view::SharedLibrary& library,
                                                                   core::text::PlatformInputs& inputs);

// This device's id and the current stamped show position, from one hold;
// "Herstart de bandapp" also where there is no live library.
[[nodiscard]] core::Result<std::pair<std::string, core::show::StampedPosition>> local_stamped_position(
    core::view::SharedLibrary& library, core::text::PlatformInputs& inputs);

// Takes `position` over into the live library (saved) and gives the stamped
// position after it, from one hold; the library's refusals unchanged.
[[nodiscard]] core::Result<core::show::StampedPosition> take_show_position(core::view::SharedLibrary& library,
                                                                           core::text::PlatformInputs& inputs,
                                                                           const core::show::ShowPosition& position);

// The library's state view with `status` as its member "network", whose
// "digest" and "position" are set anew from the same locked document.
[[nodiscard]] core::Result<core::json::ObjectPieces> state_view_with(core::view::SharedLibrary& library,
                                                                     core::text::PlatformInputs& inputs,
                                                                     core::json::Value status);

}  // namespace peer
