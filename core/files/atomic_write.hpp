#pragma once
// Replacing a file whole: the new text goes to a temporary file beside it,
// is flushed to the storage device and then renamed over the old file in one
// step, so the file always holds either the old or the new text.

#include <string>
#include <string_view>

#include "core/result.hpp"

namespace core::files {

// The path with its extension replaced by "tmp" ("library.json" gives
// "library.tmp"; a name without extension gets ".tmp" added).
[[nodiscard]] std::string temporary_path(std::string_view path);

// The folder part of `path`; empty when it has none.
[[nodiscard]] std::string parent_folder(std::string_view path);

// Creates `folder` and its missing parents (mode 0700 for new folders).
// Failures carry the operating system's error text.
[[nodiscard]] Result<void> create_folders(const std::string& folder);

// Writes `text` to `temporary`, flushes it and renames it over `path`; the
// folder is flushed afterwards so the rename itself survives a power loss.
// A failure leaves `path` untouched and may leave `temporary` behind; its
// message is the operating system's error text.
[[nodiscard]] Result<void> replace_file(const std::string& path, const std::string& temporary, std::string_view text);

// The two steps of `replace_file`, for callers with work between them:
// `temporary` is created 0600 (never through a link), written and flushed;
// then renamed over `path` and the folder flushed.
[[nodiscard]] Result<void> write_temporary(const std::string& temporary, std::string_view text);
[[nodiscard]] Result<void> move_into_place(const std::string& temporary, const std::string& path);

// The operating system's display text of an error number: its message and
// the number, e.g. "Permission denied (os error 13)".
[[nodiscard]] std::string os_error_text(int error_number);

}  // namespace core::files
