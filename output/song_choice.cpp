// A song chosen on this device: the library's choice first, then, when
// automatic cues are on and output is armed, one queued job of the song's
// trigger plan. A choice is planned at most once, and a planning that fails
// is never tried again.

#include "core/text/uuid.hpp"
#include "core/live/action_call.hpp"
#include "output/sending/job_digest.hpp"
#include "output/journal/journal_file.hpp"
#include "output/routes/messages.hpp"
#include "output/sending/packet_builder.hpp"
#include "output/selection/plan_reader.hpp"
#include "output/selection/selection_journal.hpp"
#include "output/service.hpp"
#include "output/state/view_lookup.hpp"

namespace output {
namespace {

namespace msg = messages;
using core::json::Value;

core::Unexpected<core::Failure> refuse(std::string_view message) { return core::fail(std::string(message)); }

// Nothing while no event exists, so the first choice ever made still differs from the reading
// taken before it.
std::optional<std::string> newest_event(const core::live::LiveLibrary& live) {
  if (live.events.empty()) return std::nullopt;
  return live.events.back().event_id;
}

}  // namespace

core::Result<Value> OutputService::on_song_selected(std::string_view path, const Value& body) {
  if (path != "song/select" && path != "song/step") return refuse(msg::not_a_song_choice);
  // Only a check that the output lock can be had; it is not kept, because the library lock below
  // has to come first.
  CORE_CHECK(lock_state());
  CORE_TRY(const bool following, parts_.peer->device_recently_seen());
  if (following) return refuse(msg::stop_following_first);
  CORE_TRY(const bool may_send, parts_.peer->output_allowed());
  return parts_.library->with_library([&](core::view::LibraryAccess& library) -> core::Result<Value> {
    // Both readings fall under one library lock, so a different last event comes from this action.
    // Without a new event, or when this device may not send, the reply goes back as it is.
    const auto before = newest_event(library.live());
    CORE_TRY(auto reply, library.run_action(path, body));
    const auto after = newest_event(library.live());
    if (!after || after == before || !may_send) return reply;
    // The song is already chosen here, so a plan that fails does not fail the call: its message
    // goes into the reply as a warning.
    if (auto planned = plan_automatic_cues(library, *after); !planned && reply.is_object())
      selection::add_warning(reply, planned.error().message);
    return reply;
  });
}

// Done, or the warning for the reply.
core::Result<void> OutputService::plan_automatic_cues(core::view::LibraryAccess& library, const std::string& event_id) {
  if (!core::text::is_uuid_text(event_id)) return refuse(msg::selection_event_invalid);
  auto& live = library.live();
  // Automatic cues that are switched off count as done, so the reply carries no warning.
  if (!live.document().trigger_settings.selection_action) return core::ok();
  if (newest_event(live) != event_id) return refuse(msg::choice_changed);
  if (!flags_->armed.load()) return refuse(msg::cues_paused);
  if (!live.document().current) return refuse(msg::choose_song_first);
  const std::string current = *live.document().current;
  CORE_TRY(const auto preview, library.run_action("midi/trigger_preview", Value{{"id", current}}));
  const auto plan_it = preview.is_object() ? preview.find("plan") : preview.end();
  const auto plan = selection::read_plan(preview.is_object() && plan_it != preview.end() ? *plan_it : Value());
  if (!plan) return refuse(msg::plan_invalid);

  // Taken inside the library lock and held to the end, so the journal check, the new job and the
  // pending navigation change as one step for whoever takes this lock.
  CORE_TRY(auto state, lock_state());
  if (!state->error.empty()) return core::fail(state->error);
  if (state->journal.last_selection_event == event_id) return core::ok();
  // Newly found sessions go into the table first, so that the packets are built with them.
  if (state->discovery) rtpmidi::absorb_discoveries(*state->discovery);
  const PacketSources sources{state->routes, state->discovery ? &*state->discovery : nullptr, false};
  CORE_TRY(auto packets, build_packets(sources, plan->events));
  // Asked again because the flag changes without the output lock: a switch-off during the preview
  // or the packet building ends the plan before the generation is raised.
  if (!flags_->armed.load()) return refuse(msg::output_off_now);
  // fetch_add gives the old value, so 4 becomes 5 and this job carries 5. Jobs of generation 4 may
  // no longer go out.
  const auto generation = flags_->generation.fetch_add(1) + 1;
  CORE_TRY(auto navigation, core::following::navigate_preset(live, Value{{"id", current}}, generation));

  journal::Job job;
  job.id = core::text::random_uuid_text(*parts_.inputs);
  job.song_id = current;
  job.title = song_title(live, current);
  job.digest = compute_digest(live);
  job.generation = generation;
  job.automatic_event = event_id;
  job.phase = std::string(journal::phase::queued);
  job.packets = std::move(packets);
  // Asked of the job, since `packets` was moved into it.
  const bool has_packets = !job.packets.empty();
  const auto id = job.id;

  auto recorded =
      state->blocked
          ? core::Result<void>(core::fail(state->error))
          : journal::change_journal(state->journal, journal::journal_path(state->config_path),
                                    [&](journal::Journal& j) { return selection::record_selection(j, job, event_id); });
  // A job that could not be recorded must not go out. Output is disarmed, the generation moves
  // past the job's own (5 becomes 6), and the kept error makes later plans stop at the check
  // above.
  if (!recorded) {
    flags_->armed.store(false);
    flags_->generation.fetch_add(1);
    state->error = recorded.error().message;
    return recorded;
  }
  // Both name jobs from before this choice, whose generation has passed.
  state->prepared.reset();
  state->pending_navigation.clear();
  if (navigation.sent && has_packets) state->pending_navigation[id] = *navigation.sent;
  if (has_packets) flags_->bell.ring();
  return core::ok();
}

}  // namespace output
