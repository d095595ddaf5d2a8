#include "peer/settings_save.hpp"

#include <cstdio>

#include <sys/stat.h>

#include "core/files/atomic_write.hpp"
#include "peer/config/discovery.hpp"
#include "peer/cue_ownership.hpp"
#include "peer/damaged_copy.hpp"
#include "peer/base/messages.hpp"
#include "peer/library_calls.hpp"

namespace peer {
namespace {

using core::fail;

enum class FileKind { missing, regular, other };

FileKind kind_of(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return FileKind::missing;
  return S_ISREG(info.st_mode) ? FileKind::regular : FileKind::other;
}

// The binding the library keeps for `next`, with `next`'s protocol and
// ownership brought in line; none for settings without a band key.
core::Result<std::optional<core::records::CueBinding>> band_binding(core::view::SharedLibrary& library, Config& next) {
  if (!next.key) return std::optional<core::records::CueBinding>();
  const auto group = config::discovery_id(next);
  CORE_TRY(const auto current, cue_binding(library));
  if (current && current->group != *group) return fail(messages::unbind_first);
  next.cue_protocol = 1;
  CORE_TRY(next.cue_owner, local_cue_ownership(library, next));
  if (!next.cue_owner) return std::optional<core::records::CueBinding>();
  return std::optional<core::records::CueBinding>(core::records::CueBinding{*group, *next.cue_owner});
}

// Moves the unusable old file aside under a name that marks it damaged.
core::Result<std::string> keep_damaged(PeerShared& shared) {
  if (kind_of(shared.settings_path) != FileKind::regular) return fail(messages::old_not_safe);
  auto kept = move_aside(shared.settings_path, "peer", ".json", shared.inputs);
  if (!kept) return fail(messages::old_not_kept);
  return std::move(*kept);
}

// The new band link: sessions of the old one end at their next step.
void commit(PeerShared& shared, BandState& band, Config next) {
  band.settings_damaged = false;
  if (next.key != band.settings.key) {
    band.peers.clear();
  } else if (next.follow != band.settings.follow) {
    band.follow_pending = true;
  }
  band.settings = std::move(next);
  band.auto_follow_candidate.reset();
  ++band.link_generation;
  band.error.clear();
  band.listening.reset();
  shared.changed.exchange(true);
}

}  // namespace

core::Result<void> save_settings(PeerShared& shared, BandState& band, Config next,
                                 const core::files::FileSteps& steps) {
  core::view::SharedLibrary& library = *shared.library;
  CORE_TRY(const auto binding, band_binding(library, next));

  const std::string& path = shared.settings_path;
  if (kind_of(path) == FileKind::other) return fail(messages::settings_not_a_file);
  const std::string folder = core::files::parent_folder(path);
  if (folder.empty()) return fail(messages::folder_missing);
  if (!core::files::create_folders(folder)) return fail(messages::folder_unreachable);
  const std::string temporary = core::files::temporary_path(path);
  if (!core::files::write_temporary(temporary, write_settings(next), steps)) return fail(messages::settings_not_saved);

  CORE_TRY(const auto previous, cue_binding(library));
  CORE_CHECK(set_cue_binding(library, binding));
  // From here a failure puts the library's previous binding back, so that
  // the library and peer.json never disagree.
  auto undo = [&](std::string_view message) {
    (void)set_cue_binding(library, previous);
    return fail(message);
  };
  std::optional<std::string> kept;
  if (band.settings_damaged) {
    auto moved = keep_damaged(shared);
    if (!moved) return undo(moved.error().message);
    kept = std::move(moved).value();
  }
  // Once the rename is done (the temporary file is gone), peer.json holds
  // the new settings even when the folder could not be flushed after it:
  // the band state and the library's binding must then follow it.
  if (!core::files::move_into_place(temporary, path, steps) && kind_of(temporary) != FileKind::missing) {
    if (kept) (void)std::rename(kept->c_str(), path.c_str());
    return undo(messages::settings_not_saved);
  }
  commit(shared, band, std::move(next));
  return core::ok();
}

}  // namespace peer
