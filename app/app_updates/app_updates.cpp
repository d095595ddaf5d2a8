/*
 * Carries out the update commands on top of the network code for updates. For a download,
 * `update_download` settles the confirmation and the folder, and `run_update_download` has the
 * release checked afresh, works out the paths and then either answers with the copy in place or
 * fetches a new one. The service functions come in from the caller, and failures travel back as
 * results.
 */
#include "app/app_updates/app_updates.hpp"

#include <sys/stat.h>

#include <cstdio>

#include "app/app_updates/messages.hpp"
#include "app/messages.hpp"
#include "core/files/atomic_write.hpp"
#include "core/json/equal.hpp"
#include "network/updates/android_folders.hpp"
#include "network/updates/download.hpp"
#include "network/updates/file_check.hpp"
#include "network/updates/file_names.hpp"
#include "network/updates/messages.hpp"
#include "network/updates/receipts.hpp"
#include "network/updates/release_rules.hpp"
#include "platform/start_detached.hpp"

namespace app::app_updates {
namespace {

using core::json::Value;
namespace updates = network::updates;

// The release of a fresh check that the user confirmed, or why not.
core::Result<Value> confirmed_release_now(const DownloadJob& job, const UpdateServices& services) {
  // Checks with force set, because the answer has to be a current one to compare the confirmed
  // release with.
  CORE_TRY(const Value state, updates::check_for_update(job.platform, job.version, true, services.check));
  const auto* status = core::json::text_member(state, "status");
  if (status == nullptr || *status != "available") return core::fail(messages::no_newer_update);
  const auto release = state.find("release");
  if (release == state.end() || !release->is_object()) return core::fail(messages::size_missing);
  // The size must be there as an unsigned integer, since the download later reads it as one: 5
  // passes, while -5 and 5.0 are refused.
  const auto size = release->find("size");
  if (size == release->end() || core::json::number_kind(*size) != core::json::NumberKind::unsigned_integer)
    return core::fail(messages::size_missing);
  // Kind-strict: 5 and 5.0 differ, so a release rewritten in any way is
  // confirmed again.
  if (!core::json::same_value(job.confirmed_release, *release)) return core::fail(messages::release_changed);
  // Equality with the confirmed release says nothing about where the address points, so that gets
  // a test of its own.
  const auto* url = core::json::text_member(*release, "url");
  if (url == nullptr || !updates::is_managed_download_url(*url)) return core::fail(updates::messages::invalid_url);
  return *release;
}

bool exists(const std::string& path) {
  struct stat info {};
  // `lstat` does not follow links, so even a link whose target is gone counts as an entry that
  // occupies the name.
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

Value update_info() {
  return Value{{"app", updates::app_id}, {"current", app_version}, {"platform", update_platform}, {"status", "idle"}};
}

core::Result<std::string> managed_download_folder(const UpdateServices& services) {
  const auto downloads = services.user_downloads();
  // Both the download and the opening of the folder end here when the download folder is unknown.
  if (!downloads) return core::fail(messages::folder_unavailable);
  return *downloads + "/DIVADI Updates/" + std::string(updates::app_id);
}

core::Result<Value> run_update_check(bool force, const UpdateServices& services) {
  return updates::check_for_update(update_platform, app_version, force, services.check);
}

core::Result<Value> update_download(const Value& confirmed_release, bool confirmed, const UpdateServices& services) {
  if (!confirmed) return core::fail(messages::confirm_first);
  CORE_TRY(const std::string base, managed_download_folder(services));
  return run_update_download({std::string(app_version), std::string(update_platform), confirmed_release, base},
                             services);
}

core::Result<Value> run_update_download(const DownloadJob& job, const UpdateServices& services) {
  const std::string& base = job.base_folder;
  CORE_TRY(const Value release, confirmed_release_now(job, services));
  const auto* version = core::json::text_member(release, "version");
  // A release without a version text passes an empty one on, which leaves the verdict to
  // `update_file_name`.
  CORE_TRY(const std::string name, updates::update_file_name(version ? *version : "", job.platform));
  const std::string folder = updates::update_folder(base, job.platform);
  // An empty folder path is refused before anything is created with it.
  if (folder.empty() || !core::files::create_folders(folder).ok()) return core::fail(messages::folder_not_created);
  const std::string part_name = updates::new_part_file_name();
  if (part_name.empty()) return core::fail(updates::messages::part_file_failed);
  // `url` and `size` are read without a test because `confirmed_release_now` has already turned
  // away a release that lacks either. The part file is placed directly in the managed folder,
  // under a name made for this attempt, and the final path uses the folder chosen for the
  // platform.
  updates::DownloadRequest request{.url = release["url"].get<std::string>(),
                                   .expected_size = release["size"].get<std::uint64_t>(),
                                   .part_path = base + "/" + part_name,
                                   .release = release,
                                   .final_path = folder + "/" + name,
                                   .platform = job.platform,
                                   .managed_folder = base,
                                   .app = std::string(updates::app_id)};
  // The match is tried before the mere presence of the name. The other way round, a finished
  // download asked for again would be refused as a taken name instead of being answered without a
  // fetch.
  if (updates::file_matches_release(request.final_path, release)) return updates::download_result(request, true);
  if (exists(request.final_path)) return core::fail(messages::name_taken);
  auto result = updates::download_release(request, services.check.fetch);
  // The outcome of the removal is ignored: the fetch may have failed before there was a part file,
  // and the caller needs the fetch's own error.
  if (!result.ok()) {
    (void)std::remove(request.part_path.c_str());
    return result;
  }
  // Old downloads are pruned only after a new one has succeeded; a failed attempt, or a copy that
  // was already in place, leaves them alone. The Android variant is also given the path of the new
  // file.
  if (job.platform == "android") updates::prune_android_updates(base, request.final_path);
  else updates::prune_downloads(base);
  return result;
}

core::Result<void> open_download_folder(const UpdateServices& services) {
  CORE_TRY(const std::string folder, managed_download_folder(services));
  if (!platform::start_detached({"xdg-open", folder}, {.own_session = true, .quiet_streams = true}).ok())
    return core::fail(messages::folder_not_opened);
  return core::ok();
}

}  // namespace app::app_updates
