#pragma once
// The receipts file `.divadi-update-receipts.json` of a managed download
// folder: one entry per desktop download this code finished there, so that
// the clean-up deletes only files it put there itself.
//
// The file is {"files":[{"name","sha256","size","version"},...],"schema":1},
// compact. It is replaced whole (temporary file, flush, rename), and every
// read-change-write of it (recording and pruning) holds one process-wide
// lock, so two downloads that finish together keep both receipts. Blocking;
// any thread of the blocking pool.

#include <string>
#include <string_view>
#include <vector>

#include "core/json/value.hpp"
#include "core/result.hpp"

namespace network::updates {

inline constexpr std::string_view receipts_file_name = ".divadi-update-receipts.json";
// Files on record older than this are deleted when they still match.
inline constexpr std::int64_t prune_age_seconds = 2'592'000;

// The valid receipts of `app`, in file order: entries whose `name` is a
// managed file name of the app, `sha256` 64 hexadecimal digits and `size`
// 1 to 200 MiB (other members kept as read). A missing, unreadable or
// unrecognised file (not JSON, schema not 1) gives none.
[[nodiscard]] std::vector<core::json::Value> read_receipts(const std::string& folder, std::string_view app);
// The same rules over the file's text.
[[nodiscard]] std::vector<core::json::Value> parse_receipts(std::string_view text, std::string_view app);

// Replaces the receipts file with the given entries in order.
[[nodiscard]] core::Result<void> write_receipts(const std::string& folder, const std::vector<core::json::Value>& files);

// Records the finished download at `final_path` (a managed file name
// directly in `folder`) with the release's size, SHA-256 and version,
// replacing an earlier receipt of the same name.
[[nodiscard]] core::Result<void> record_receipt(const std::string& folder, std::string_view app,
                                                const std::string& final_path, const core::json::Value& release);

// Deletes each recorded file that is older than 30 days and still matches
// its receipt, and drops those receipts. A changed file stays with its
// receipt; a receipt whose file is gone stays; files not on record are never
// touched. Failures are ignored.
void prune_downloads(const std::string& folder);

}  // namespace network::updates
