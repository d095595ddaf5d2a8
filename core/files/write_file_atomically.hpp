#pragma once
// Replacing one of the gateway's files (its settings, its proxy credentials,
// its meter) as a whole, with the gateway's messages. The bytes go to
// "<stem>.new" beside the target (created 0600), are flushed, and the
// temporary file is renamed over the target, then the folder is flushed. The
// old file is never deleted first, so a reader always finds the old or the
// new bytes, also after a power loss in between. A temporary file left by a
// failure is overwritten by the next write.
//
// Messages: "Appopslag ontbreekt" (the path has no folder), "Appopslag niet
// beschikbaar" (the folder cannot be created), "Bruginstellingen niet
// schrijfbaar" (the temporary file cannot be written and flushed),
// "Bruginstellingen niet opgeslagen" (the rename or the folder flush failed).

#include <string>
#include <string_view>

#include "core/files/atomic_write.hpp"
#include "core/result.hpp"

namespace core::files {

[[nodiscard]] Result<void> write_file_atomically(const std::string& path, std::string_view bytes,
                                                 const FileSteps& steps = system_file_steps());

}  // namespace core::files
