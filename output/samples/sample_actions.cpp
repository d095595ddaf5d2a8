/*
 * Carries out one sample action and builds its JSON reply from the library's sample state, device
 * audio and, off the "device" route, the recorder app. `handle_action` applies a route change
 * first, then reads the state, and the route in that state picks `on_device` or `on_recorder`. A
 * play request is checked more than once, because the locks are released between the steps and the
 * leader or the song may change meanwhile.
 */
#include "output/samples/sample_actions.hpp"

#include <string>

#include "core/following/sample_route.hpp"
#include "output/samples/play_sample.hpp"
#include "output/routes/messages.hpp"
#include "output/state/view_lookup.hpp"
#include "output/samples/leader_rule.hpp"
#include "output/samples/library_read.hpp"
#include "output/samples/route_switch.hpp"

namespace output::samples {
namespace {

namespace msg = messages;
using core::json::Value;

// The download path has no kind of its own: it maps to `unknown`, and `handle_action` catches it
// by path before unknown kinds are refused.
enum class Kind { status, mode, play, stop, unknown };

Kind kind_of(std::string_view path) {
  if (path == "output/samples_status") return Kind::status;
  if (path == "output/samples_mode") return Kind::mode;
  if (path == "output/samples_play") return Kind::play;
  if (path == "output/samples_stop") return Kind::stop;
  return Kind::unknown;
}

core::Unexpected<core::Failure> refuse(std::string_view message) { return core::fail(std::string(message)); }

// The sample state with `can_start` and `permission_error`.
core::Result<Value> sample_state(const SampleContext& c) {
  CORE_TRY(Value state, on_library(c.library, [](core::view::LibraryAccess& access) -> core::Result<Value> {
             return core::following::sample_status_value(access.live().document());
           }));
  // The library lock is already released here, so it is not held while the leader-action lock is
  // taken.
  const auto refusal = start_refusal(c.peer);
  // Both members come from one answer: no refusal gives true and null, a refusal gives false and
  // its text.
  state["can_start"] = !refusal.has_value();
  state["permission_error"] = core::json::text_or_null(refusal);
  return state;
}

// The sample the body's `song` names, which must still be the current song's.
core::Result<core::following::SampleEntry> resolve_sample(const SampleContext& c, const Value& body) {
  core::following::SampleEntry entry;
  CORE_CHECK(on_library(c.library, [&](core::view::LibraryAccess& access) -> core::Result<Value> {
    const auto* song = core::json::text_member(body, "song");
    if (song == nullptr) return refuse(msg::song_id_missing);
    CORE_TRY(entry, core::following::sample_for_song(access.live().document(), *song));
    return Value();
  }));
  return entry;
}

// Permission comes first, so a device that may not start hears that before any fault in its body.
// The result is a snapshot, since no lock outlives the call.
core::Result<core::following::SampleEntry> checked_play_request(const SampleContext& c, const Value& body) {
  if (auto refusal = start_refusal(c.peer)) return core::fail(*refusal);
  if (body.size() != 1) return refuse(msg::sample_choice_invalid);
  return resolve_sample(c, body);
}

core::Result<Value> device_audio_reply(const SampleContext& c, Value settings) {
  CORE_TRY(Value device_audio, local_audio::samples_status(*c.audio));
  return Value{{"settings", std::move(settings)}, {"device_audio", std::move(device_audio)}};
}

core::Result<Value> on_device(const SampleContext& c, Kind kind, const Value& body, Value settings) {
  if (kind == Kind::play) {
    CORE_TRY(const auto sample, checked_play_request(c, body));
    // `play_sample` applies the leader rule again under the lock it holds while starting. Its
    // answer is used only for failure; the reply reads the audio status afresh.
    CORE_CHECK(play_sample(c.peer, *c.audio, sample.file));
  } else if (kind == Kind::stop) {
    if (!body.empty()) return refuse(msg::stop_request_invalid);
    CORE_CHECK(local_audio::stop_player(*c.audio));
  }
  // Status and mode come straight here, without touching the player.
  return device_audio_reply(c, std::move(settings));
}

// Asks the recorder app until it reports that the mixer's USB player can
// start a sample, or 8 s have passed since it was found running.
core::Result<void> wait_until_ready(const SampleContext& c) {
  // The deadline is tested after an exchange, so the app is asked at least once. If an attempt
  // fails at 7.9 s, the 150 ms pause leads to one more at 8.05 s, and the refusal follows when
  // that one ends.
  const auto deadline = c.now() + ready_wait;
  for (;;) {
    const auto value = c.recorder(Value{{"action", "status"}});
    // Only a failed exchange or a missing connection is retried. Once connected, the answer is
    // final: `can_play` succeeds, anything else refuses at once with the app's own error text if
    // it has one.
    if (value && is_true(*value, "connected")) {
      if (is_true(*value, "can_play")) return core::ok();
      const auto* error = core::json::text_member(*value, "error");
      // The view points into `value`; `refuse` copies the text before `value` goes away.
      return refuse(error != nullptr && !error->empty() ? std::string_view(*error) : msg::usb_not_ready);
    }
    if (c.now() >= deadline) return refuse(msg::mixer_unreachable);
    c.sleep(ready_poll);
  }
}

core::Result<Value> play_on_recorder(const SampleContext& c, const std::string& route, const Value& body,
                                     const core::following::SampleEntry& sample) {
  if (route == "usb") {
    CORE_CHECK(c.ensure_recorder());
    CORE_CHECK(wait_until_ready(c));
  }
  // Getting the app ready can take seconds with no lock held, so the request is checked afresh. If
  // the song's file or folder now differs, the play is refused instead of starting a sample that
  // was not asked for.
  CORE_TRY(const auto again, checked_play_request(c, body));
  if (again.file != sample.file || again.folder != sample.folder) return refuse(msg::sample_changed);
  // The last leader check and the command share one hold of the lock.
  return send_as_leader(c.peer, c.recorder,
                        Value{{"action", "play"}, {"folder", sample.folder}, {"file", sample.file}});
}

core::Result<Value> exchange(const SampleContext& c, Kind kind, const std::string& route, const Value& body) {
  if (kind == Kind::play) {
    CORE_TRY(const auto sample, checked_play_request(c, body));
    return play_on_recorder(c, route, body, sample);
  }
  if (kind == Kind::stop) {
    if (!body.empty()) return refuse(msg::stop_request_invalid);
    // Only "usb" makes sure that the app runs; on "midi" the stop is simply sent.
    if (route == "usb") CORE_CHECK(c.ensure_recorder());
    return c.recorder(Value{{"action", "stop"}});
  }
  // A mode change also ends with a status request, so its reply shows the recorder on the new
  // route.
  return c.recorder(Value{{"action", "status"}});
}

// A recorder app that cannot open the sample's folder by itself cannot play
// a song's sample on the stick.
void amend_recorder_value(const Value& settings, Value& value) {
  // Only an available recorder app without `folder_navigation` is amended; other values pass
  // unchanged.
  if (!value.is_object() || !is_true(value, "available") || is_true(value, "folder_navigation")) return;
  const auto sample = settings.find("sample");
  // An external sampler, or a state without a sample object, has no folder to open, so `can_play`
  // stays as reported.
  if (is_true(settings, "external_sampler") || sample == settings.end() || !sample->is_object()) return;
  value["can_play"] = false;
  value["error"] = std::string(msg::update_recorder);
}

// Play and stop end with the exchange's failure; status and mode report it.
core::Result<Value> on_recorder(const SampleContext& c, Kind kind, const Value& body, Value settings) {
  // `settings` must hold `route` as text.
  const std::string route = *core::json::text_member(settings, "route");
  auto value = exchange(c, kind, route, body);
  Value recorder;
  if (value) {
    recorder = std::move(value).value();
    amend_recorder_value(settings, recorder);
  } else if (kind == Kind::play || kind == Kind::stop) {
    return core::fail(value.error().message);
  } else {
    // The failure becomes data here, so that the caller still gets the settings and the device
    // audio state.
    recorder = Value{{"available", false}, {"error", value.error().message}};
  }
  CORE_TRY(Value device_audio, local_audio::samples_status(*c.audio));
  return Value{
      {"settings", std::move(settings)}, {"recorder", std::move(recorder)}, {"device_audio", std::move(device_audio)}};
}

// Accepts exactly {"confirm": true}; a 1, a "true" in quotes or a second member does not count.
// The type test comes before `get`, which would throw on another type.
bool confirms(const Value& body) {
  const auto it = body.find("confirm");
  return body.size() == 1 && it != body.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace

core::Result<Value> handle_action(const SampleContext& c, std::string_view path, const Value& body) {
  if (!body.is_object()) return refuse(msg::sample_request_invalid);
  const Kind kind = kind_of(path);
  // Must come before `sample_state`, or the reply would describe and use the old route.
  if (kind == Kind::mode) CORE_CHECK(switch_route(c, body));
  CORE_TRY(Value settings, sample_state(c));
  // Handled before the route is looked at, so a download works on each route and sends nothing to
  // the recorder app.
  if (path == "output/samples_download") {
    if (!confirms(body)) return refuse(msg::confirm_download);
    CORE_CHECK(local_audio::start_download(c.audio));
    return device_audio_reply(c, std::move(settings));
  }
  if (kind == Kind::unknown) return refuse(msg::unknown_sample_action);
  if (settings["route"] == "device") return on_device(c, kind, body, std::move(settings));
  return on_recorder(c, kind, body, std::move(settings));
}

}  // namespace output::samples
