#pragma once
// The steps of a replacement without its two flushes (nor the head start of
// the first), for a file that lives only as long as the process that writes
// it (a port and key of this run): it is renamed into place whole, so no
// reader sees a part of it, and after a crash it is stale whether it reached
// the disk or not, so flushing it buys nothing. On a busy disk those flushes
// were most of the time to ready.

#include "core/files/atomic_write.hpp"

namespace core::files {

[[nodiscard]] const FileSteps& unflushed_file_steps();

}  // namespace core::files
