/*
 * Finds a sample in the catalogue, checks that the player is idle and the stored file intact, then
 * starts it. Locks are taken in a fixed order: leader action, then audio, then briefly the player
 * slot or the store.
 */
#include "output/samples/play_sample.hpp"

#include <algorithm>

#include "output/routes/messages.hpp"
#include "output/state/view_lookup.hpp"
#include "output/samples/leader_rule.hpp"

namespace output::samples {
namespace {

namespace msg = messages;
using core::json::Value;
using local_audio::AudioPlayer;
using local_audio::Clip;
using local_audio::LocalAudio;

core::Unexpected<core::Failure> refuse(std::string_view message) { return core::fail(std::string(message)); }

core::Result<Value> play_held(LocalAudio& audio, const std::string& file) {
  // Only an exact catalogue match goes on, so the path below is built from the catalogue's own
  // file name.
  const auto clip =
      std::find_if(audio.catalogue.begin(), audio.catalogue.end(), [&](const Clip& c) { return c.file == file; });
  if (clip == audio.catalogue.end()) return refuse(msg::unknown_sample);
  std::shared_ptr<AudioPlayer> player;
  {
    // The slot is locked just for the copy; the shared pointer keeps the player alive during the
    // calls below.
    auto slot = audio.player.lock();
    if (slot.poisoned()) return refuse(msg::audio_busy);
    player = *slot;
  }
  if (!player) return refuse(msg::device_audio_android_only);
  CORE_TRY(const Value status, player->status());
  if (is_true(status, "playing") || is_true(status, "busy")) return refuse(msg::stop_running_sample);
  const std::string path = audio.folder + "/" + clip->file;
  if (local_audio::verify_sample_file(path, *clip)) return player->play(path, clip->label);
  audio.store.lock()->saved.erase(clip->file);
  return refuse(msg::sample_missing);
}

}  // namespace

core::Result<Value> play_sample(PeerGate& peer, LocalAudio& audio, const std::string& file) {
  return peer.with_leader_action([&]() -> core::Result<Value> {
    CORE_CHECK(leader_rule(peer));
    // Held until the lambda returns, so no other holder of this lock can start a sample between
    // the status check and `play`.
    auto held = audio.audio.lock();
    if (held.poisoned()) return refuse(msg::audio_busy);
    return play_held(audio, file);
  });
}

}  // namespace output::samples
