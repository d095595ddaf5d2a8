/*
 * Answers requests about trigger settings, cue plan previews and MIDI proof runs. Each handler
 * reads its fields from the call's body, and a missing or invalid required one ends in a failure
 * before anything is planned or stored. The two plan previews share plan_for and preview_reply;
 * the two proof-run handlers share proof_song and rehearsal_plan. Settings and recorded runs
 * change inside library::update_library, while the preset cursor is set directly on the live
 * library.
 */
#include "core/actions/midi_actions.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/actions/messages.hpp"
#include "core/actions/rehearsal_plan.hpp"
#include "core/actions/state_reply.hpp"
#include "core/following/messages.hpp"
#include "core/following/preset_navigation.hpp"
#include "core/library/library_lists.hpp"
#include "core/library/save.hpp"
#include "core/presets/trigger_settings_check.hpp"
#include "core/presets/trigger_steps.hpp"
#include "core/scoping/messages.hpp"
#include "core/show/song_lookup.hpp"
#include "core/text/uuid.hpp"

namespace core::actions {
namespace {

using json::text_member;

// A null id and an id without a song both come back as none, so a caller that needs to tell them
// apart must test the id first, as proof_song does.
std::optional<records::Song> find_song(const library::Data& document, const std::string* id) {
  if (id == nullptr) return std::nullopt;
  return core::show::find_song(document, *id);
}

// The plan of the whole song or of `selected`, which the song must link.
Result<presets::Plan> plan_for(const library::Data& document, const records::Song& song,
                               const std::vector<presets::Preset>& presets,
                               const std::optional<std::string>& selected) {
  // Checked before planning, so that a preset the library does have but this song does not link is
  // refused too.
  if (selected && std::find(song.presets.begin(), song.presets.end(), *selected) == song.presets.end())
    return fail(following::messages::preset_not_of_song);
  return presets::song_trigger_steps(song, presets, all_devices(document), document.trigger_settings,
                                     selected ? std::optional<std::string_view>(*selected) : std::nullopt);
}

// Reads the cursor at the moment of the call, so midi_navigate_preview has to store its new index
// first. Without a cursor `preset_index` is null.
json::Value preview_reply(const presets::Plan& plan, const live::LiveLibrary& live) {
  return {{"plan", presets::plan_to_value(plan)},
          {"preset_index", live.preset_cursor ? json::Value(*live.preset_cursor) : json::Value()}};
}

// The proof run's song by the body's `id`; an item in conflict is missing.
Result<records::Song> proof_song(const library::Data& document, const json::Value& body) {
  const std::string* id = text_member(body, "id");
  if (id == nullptr) return fail(messages::song_id_missing);
  auto song = find_song(document, id);
  if (!song) return fail(scoping::messages::song_missing_or_conflict);
  return std::move(*song);
}

// The state is built here, so a new run must be stored before this is called or the reply would
// show the history without it.
json::Value simulate_reply(live::ActionCall& call, bool duplicate, const records::Rehearsal& run) {
  return {{"duplicate", duplicate}, {"rehearsal", records::rehearsal_to_value(run)}, {"state", state_view(call)}};
}

}  // namespace

live::ActionResult midi_settings(live::ActionCall& call) {
  auto settings = presets::trigger_settings_from_value(call.body, call.notes);
  if (!settings) return fail(messages::trigger_settings_invalid);
  // Reading and checking both come before the update, so refused settings leave the document as it
  // was. Unlike a failed read, a failed check passes on its own error.
  CORE_CHECK(presets::validate_trigger_settings(*settings));
  CORE_CHECK(library::update_library(call.live.library, [&](library::Data& document) -> Result<void> {
    document.trigger_settings = std::move(*settings);
    document.profile_provenance = "manual_local_settings";
    return ok();
  }));
  // Reached only once the update has succeeded: a failed one returns above and keeps the
  // navigation. The reply's state is built after the clearing.
  live::clear_preset_navigation(call.live);
  return state_view(call);
}

live::ActionResult midi_trigger_preview(live::ActionCall& call) {
  const auto song = find_song(call.document(), text_member(call.body, "id"));
  if (!song) return fail(following::messages::song_missing);
  std::optional<std::string> selected;
  // Without a `preset_id`, `selected` stays empty and plan_for plans the whole song. This preview
  // leaves the cursor alone.
  if (const std::string* preset_id = text_member(call.body, "preset_id")) selected = *preset_id;
  CORE_TRY(const presets::Plan plan, plan_for(call.document(), *song, all_presets(call.document()), selected));
  return preview_reply(plan, call.live);
}

live::ActionResult midi_navigate_preview(live::ActionCall& call) {
  const library::Data& document = call.document();
  const auto song = find_song(document, text_member(call.body, "id"));
  if (!song) return fail(following::messages::song_missing);
  // An unset current song differs from every id as well, so it gets the same refusal.
  if (document.current != song->id) return fail(following::messages::choose_song_first);
  const json::Value* direction_member = live::body_member(call.body, "direction");
  const auto direction =
      direction_member != nullptr ? following::direction_from_value(*direction_member) : std::nullopt;
  if (!direction) return fail(following::messages::preset_step_invalid);

  // Loaded once, for both the stepping and the plan.
  const std::vector<presets::Preset> presets = all_presets(document);
  const auto attached = presets::song_attached_presets(song->presets, presets);
  // The index counts positions among the attached presets found here, not entries of
  // `song->presets`, so it must be used on `attached` only.
  CORE_TRY(const std::size_t index,
           following::step_index(call.live.preset_cursor, *direction, attached.size(), document.trigger_settings.wrap));
  CORE_TRY(const presets::Plan plan, plan_for(document, *song, presets, attached[index]->id));
  // Moved only after the step and the plan have both succeeded, so a failed request leaves the
  // cursor where it was, and before the reply, which reports it.
  call.live.preset_cursor = index;
  return preview_reply(plan, call.live);
}

// Plans under a fresh random id and records nothing, so asking twice gives two unrelated runs.
live::ActionResult midi_preview(live::ActionCall& call) {
  CORE_TRY(const records::Song song, proof_song(call.document(), call.body));
  CORE_TRY(const records::Rehearsal run,
           rehearsal_plan(text::random_uuid_text(call.inputs.platform), song, all_presets(call.document())));
  return records::rehearsal_to_value(run);
}

live::ActionResult midi_simulate(live::ActionCall& call) {
  const std::string* song_id = text_member(call.body, "id");
  if (song_id == nullptr) return fail(messages::song_id_missing);
  const std::string* request_id = text_member(call.body, "request_id");
  if (request_id == nullptr) return fail(messages::proof_id_missing);
  if (!text::is_uuid_text(*request_id)) return fail(messages::proof_id_invalid);

  // The history is searched before the song is looked up, so a repeat is answered even when the
  // song has since gone missing. Only the newest 32 runs are kept: after 32 further runs an id is
  // no longer found, and its request is planned and recorded anew.
  const auto& history = call.document().rehearsals;
  const auto earlier = std::find_if(history.begin(), history.end(),
                                    [&](const records::Rehearsal& run) { return run.request_id == *request_id; });
  if (earlier != history.end()) {
    // A repeated request answers the run it recorded, so callers may retry.
    if (earlier->song_id != *song_id) return fail(messages::proof_id_other_song);
    return simulate_reply(call, true, *earlier);
  }

  CORE_TRY(const records::Song song, proof_song(call.document(), call.body));
  // Planned outside the update, so a song that cannot be planned never reaches the history.
  CORE_TRY(records::Rehearsal run, rehearsal_plan(*request_id, song, all_presets(call.document())));
  CORE_CHECK(library::update_library(call.live.library, [&](library::Data& document) -> Result<void> {
    // `run` is copied into the history, because the reply below still needs it.
    append_rehearsal(document.rehearsals, run);
    return ok();
  }));
  return simulate_reply(call, false, run);
}

}  // namespace core::actions
