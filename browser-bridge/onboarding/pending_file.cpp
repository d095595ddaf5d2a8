/*
 * Keeps one JSON value on disk between runs. Saving turns the value into text, checks its size and
 * swaps the file under a process-wide lock; loading takes no lock, because the swap replaces the
 * file as a whole. Both sides use the same size limit, so a saved record is not too large to load.
 */
#include "browser-bridge/onboarding/pending_file.hpp"

#include <filesystem>
#include <mutex>

#include "browser-bridge/onboarding/messages.hpp"
#include "core/files/atomic_write.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"

namespace browser_bridge::onboarding {
namespace {

using core::fail;
using core::files::LimitedRead;

// One mutex for all folders, since two saves into the same folder would write the same temporary
// file.
std::mutex save_turns;

std::string in_folder(const std::string& folder, const char* name) {
  return (std::filesystem::path(folder) / name).string();
}

}  // namespace

core::Result<void> save_pending(const std::string& folder, const core::json::Value& value) {
  const std::string text = core::json::canonical_text(value);
  // A record that the next load would refuse is not kept: the old one stays.
  if (text.size() > max_pending_file_bytes) return fail(messages::pending_not_saved);
  const std::lock_guard turn(save_turns);
  if (!core::files::replace_file(in_folder(folder, "onboarding-pending.json"),
                                 in_folder(folder, "onboarding-pending.tmp"), text))
    return fail(messages::pending_not_saved);
  return core::ok();
}

core::Result<core::json::Value> load_pending(const std::string& folder) {
  const LimitedRead read =
      core::files::read_limited(in_folder(folder, "onboarding-pending.json"), max_pending_file_bytes);
  switch (read.outcome) {
    // No file means no pairing in progress: the default value is JSON null, so a stored null reads
    // the same.
    case LimitedRead::Outcome::absent: return core::json::Value();
    case LimitedRead::Outcome::too_large:
    case LimitedRead::Outcome::unreadable: return fail(messages::pending_unavailable);
    case LimitedRead::Outcome::text: break;
  }
  auto value = core::json::read(read.text, max_pending_file_bytes);
  if (!value) return fail(messages::pending_invalid);
  return std::move(value).value();
}

}  // namespace browser_bridge::onboarding
