/*
 * Starts the peer service and ends its thread. start_service reads the stored files, moves them
 * into one shared record, stamps a first leadership where one is due, and only then starts the
 * thread, so a failure in those steps leaves no thread to stop. The handle and the thread each
 * hold a reference to the record, and `stop` in that record is how the handle ends the thread.
 */
#include "peer/service.hpp"

#include <sys/stat.h>

#include "core/following/leader_clock.hpp"
#include "peer/library_calls.hpp"
#include "peer/settings_save.hpp"
#include "peer/start_files.hpp"

namespace peer {
namespace {

// stat follows symbolic links, so a link to a regular file counts too; a path that is missing or
// cannot be examined gives false.
bool is_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A band link made before the library kept the band binding.
core::Result<bool> is_legacy_link(const std::string& settings_path, const Config& s,
                                  core::view::SharedLibrary& library) {
  // The library is asked only when the settings file exists and holds a key without a cue protocol
  // or owner; in other cases a library failure cannot stop the start here.
  if (!is_regular_file(settings_path) || !s.key || s.cue_protocol != 0 || s.cue_owner) return false;
  CORE_TRY(const auto binding, cue_binding(library));
  return !binding.has_value();
}

// A publishing device without a stamp leads from its first start on.
core::Result<void> stamp_first_leadership(PeerShared& shared) {
  CORE_TRY(auto band, lock_state(shared.band));
  const Config& s = band->settings;
  // A stamp that is already there is kept, so a restart does not renew it.
  if (band->settings_damaged || !s.enabled || !s.publish || s.leadership) return core::ok();
  CORE_TRY(const auto facts, library_facts(*shared.library, shared.inputs));
  // The stamp goes into a copy, so the settings in the band state stay as they were when making it
  // fails.
  Config next = copy_settings(s);
  CORE_TRY(next.leadership, core::following::initial_leader_stamp(facts.id));
  return save_settings(shared, *band, std::move(next));
}

}  // namespace

PeerService::~PeerService() {
  // `stop` has to be set before the join, since the body runs until it sees it.
  shared_->stop.store(true);
  if (thread_.joinable()) thread_.join();
}

core::Result<std::unique_ptr<PeerService>> start_service(std::shared_ptr<core::view::SharedLibrary> library,
                                                         const std::string& settings_path, SocketAddress listen_address,
                                                         std::optional<DiscoverySettings> discovery,
                                                         core::text::PlatformInputs& inputs, ServiceThread body) {
  CORE_TRY(auto files, read_start_files(settings_path, inputs));
  // This has to come before the moves below, which empty the settings it reads.
  CORE_TRY(const bool legacy, is_legacy_link(settings_path, files.settings.settings, *library));
  BandState state;
  state.settings = std::move(files.settings.settings);
  state.settings_damaged = files.settings.damaged;
  state.error = std::move(files.notice);
  state.sample_source = std::move(files.sample_source);
  state.profile_journal = std::move(files.profile_journal);
  auto shared = std::make_shared<PeerShared>(settings_path, std::move(library), inputs, std::move(state),
                                             listen_address, discovery, legacy);
  CORE_CHECK(stamp_first_leadership(*shared));
  std::thread thread([body = std::move(body), shared]() mutable {
    // An exception that leaves a thread's function ends the whole program, so it is caught here.
    try {
      body(std::move(shared));
    } catch (...) {  // the handle drops the thread's result, a failure included
    }
  });
  return std::make_unique<PeerService>(std::move(shared), std::move(thread));
}

void wait_for_stop(std::shared_ptr<PeerShared> shared) {
  // The limit only matters without a wake descriptor from the system.
  while (!shared->stop.load()) (void)shared->pass_wake.wait(-1, std::chrono::seconds(1));
}

}  // namespace peer
