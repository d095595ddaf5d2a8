#include "peer/actions/band_link_restore.hpp"

#include "core/files/read_limited.hpp"
#include "core/text/unicode.hpp"
#include "core/text/uuid.hpp"
#include "peer/library_calls.hpp"
#include "peer/live/show_leadership.hpp"
#include "peer/base/messages.hpp"
#include "peer/requests.hpp"
#include "peer/settings_save.hpp"

namespace peer {
namespace {

using core::text::unicode::to_lower;

using core::fail;

// The band key of an exact band code (not trimmed), checked.
core::Result<std::string> restored_key(std::string_view code) {
  if (!code.starts_with(band_code_prefix)) return fail(messages::band_code_invalid);
  const std::string_view key = code.substr(band_code_prefix.size());
  CORE_CHECK(parse_band_key(key));
  return to_lower(key);
}

core::Result<void> check_mode(const BandState& band) {
  const Config& s = band.settings;
  if (band.settings_damaged || s.bootstrap_blocked) return fail(messages::settings_need_admin);
  if (!s.enabled) return fail(messages::band_wifi_off);
  if (s.publish) return fail(messages::restore_while_leading);
  if (!s.auto_follow && !s.follow) return fail(messages::restore_while_self);
  return core::ok();
}

Config restored(const Config& live, std::string key, const std::string& leader) {
  Config next = copy_settings(live);
  next.key = std::move(key);
  next.follow.reset();
  next.auto_follow = true;
  next.leadership.reset();
  next.cue_owner = Ownership{leader, {}, false};
  next.cue_protocol = 1;
  return next;
}

// A byte-for-byte copy of peer.json beside it, created 0600 and flushed.
core::Result<void> back_up(PeerShared& shared, const core::files::FileSteps& steps) {
  const auto old = core::files::read_limited(shared.settings_path, max_settings_file);
  if (old.outcome != core::files::LimitedRead::Outcome::text) return fail(messages::old_link_not_backed_up);
  const std::string copy = core::files::parent_folder(shared.settings_path) + "/peer.voor-aanmelden-" +
                           core::text::random_uuid_text(shared.inputs) + ".json";
  if (!core::files::write_temporary(copy, old.text, steps)) return fail(messages::old_link_not_backed_up);
  return core::ok();
}

// The old binding of the library goes, so that the save binds the new band;
// when the save fails the old binding comes back.
core::Result<void> save_without_old_binding(PeerShared& shared, BandState& band, Config next,
                                            const core::files::FileSteps& steps) {
  core::view::SharedLibrary& library = *shared.library;
  CORE_TRY(auto kept, cue_binding(library));
  CORE_CHECK(set_cue_binding(library, std::nullopt));
  auto saved = save_settings(shared, band, std::move(next), steps);
  if (saved) return core::ok();
  CORE_CHECK(set_cue_binding(library, std::move(kept)));
  return saved;
}

}  // namespace

core::Result<bool> restore_band_link(PeerShared& shared, std::string_view code, std::string_view leader,
                                     const core::files::FileSteps& steps) {
  CORE_TRY(auto key, restored_key(code));
  if (!core::text::is_uuid_text(leader)) return fail(messages::leader_invalid);
  CORE_TRY(auto held, lock_state(shared.action_lock));
  std::optional<Config> next;
  {
    CORE_TRY(auto band, lock_state(shared.band));
    if (!band->settings.key || to_lower(*band->settings.key) == key) return false;
    CORE_CHECK(check_mode(*band));
    // Stored as every device id is compared: one spelling of the UUID.
    next = restored(band->settings, std::move(key), canonical_id(std::string(leader)));
    CORE_CHECK(validate_settings(*next));
  }
  // The MIDI role moves to the leader, so the output goes off first; the
  // hook is never called under a lock. The action lock keeps every other
  // settings change out meanwhile.
  if (output_stop_hook_installed(shared)) CORE_CHECK(stop_output(shared));
  CORE_TRY(auto band, lock_state(shared.band));
  CORE_CHECK(back_up(shared, steps));
  CORE_CHECK(save_without_old_binding(shared, *band, std::move(*next), steps));
  return true;
}

}  // namespace peer
