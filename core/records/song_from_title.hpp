#pragma once
// The song that an import makes for a title the library does not hold yet.

#include <string>

#include "core/records/song.hpp"
#include "core/text/platform_inputs.hpp"

namespace core::records {

// A fresh version-4 id drawn from `inputs`, the title as given, and every
// other member at its default: empty texts, active, no presets, no numbers,
// no source. The title is not checked here; the song check judges it.
[[nodiscard]] Song new_song_from_title(std::string title, text::PlatformInputs& inputs);

}  // namespace core::records
