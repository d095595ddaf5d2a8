// "output/prepare" and "output/execute": a cue in two user steps, bound to
// the output generation, the job digest, a 60-second slot and the one
// newest preparation.

#include <algorithm>

#include "core/text/uuid.hpp"
#include "core/live/action_call.hpp"
#include "output/sending/job_digest.hpp"
#include "output/journal/job_steps.hpp"
#include "output/journal/journal_file.hpp"
#include "output/journal/journal_rules.hpp"
#include "output/routes/messages.hpp"
#include "output/sending/packet_builder.hpp"
#include "output/service.hpp"
#include "output/state/view_lookup.hpp"

namespace output {
namespace {

namespace msg = messages;
using core::json::Value;

// Exactly 60 seconds already counts as expired, since `execute` compares with >=.
constexpr auto slot_life = std::chrono::seconds(60);

core::Unexpected<core::Failure> refuse(std::string_view message) { return core::fail(std::string(message)); }

bool has_active_job(const journal::Journal& j) {
  return std::any_of(j.jobs.begin(), j.jobs.end(), [](const journal::Job& x) {
    return x.phase == journal::phase::queued || x.phase == journal::phase::running;
  });
}

// The prepare reply's route names: each once, in byte order.
Value route_names(const std::vector<journal::Packet>& packets) {
  std::vector<std::string> names;
  for (const auto& p : packets) names.push_back(p.route);
  std::sort(names.begin(), names.end());
  // `unique` drops only neighbouring duplicates, hence the sort before it.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return Value(names);
}

}  // namespace

// Both steps run inside the library lock, so the current song and the digest cannot change between
// being read here and being used for the job.
core::Result<Value> OutputService::cue_action(std::string_view path, const Value& body) {
  bool executed = false;
  CORE_TRY(auto reply, parts_.library->with_library([&](core::view::LibraryAccess& library) -> core::Result<Value> {
    const auto& current = library.live().document().current;
    if (!current) return refuse(msg::choose_song_first);
    const auto digest = compute_digest(library.live());
    if (path == "output/prepare") return prepare(library, *current, digest, body);
    if (path != "output/execute") return refuse(msg::unknown_action);
    // A failing `execute` leaves through CORE_TRY, so the status document is reached only after a
    // cue was queued.
    executed = true;
    return execute(*current, digest, body);
  }));
  // Execute answers the status document once both locks are released.
  if (executed) return status_document();
  return reply;
}

// Resolves the requested preset to events, builds their packets and saves them as a prepared job,
// then fills the slot that `execute` looks at. Nothing is sent here. A refusal before the journal
// is saved leaves the previous preparation usable.
core::Result<Value> OutputService::prepare(core::view::LibraryAccess& library, const std::string& current,
                                           const std::string& digest, const Value& body) {
  const auto* song_id = core::json::text_member(body, "id");
  if (song_id == nullptr) return refuse(msg::song_id_missing);
  if (*song_id != current) return refuse(msg::choose_this_song);
  const auto title = song_title(library.live(), current);
  CORE_TRY(auto navigation, core::following::navigate_preset(library.live(), body, flags_->generation.load()));
  // The library lock stays held here (the caller's `with_library`); the
  // output lock nests inside it, which is the allowed order.
  CORE_TRY(auto state, lock_state());
  // The flag can change without the output lock, so this is only the state at this moment; a later
  // switch-off is caught through the generation stored in the job.
  if (!flags_->armed.load()) return refuse(msg::output_off_now);
  if (state->discovery) rtpmidi::absorb_discoveries(*state->discovery);
  const PacketSources sources{state->routes, state->discovery ? &*state->discovery : nullptr, false};
  CORE_TRY(auto packets, build_packets(sources, navigation.plan.events));
  if (packets.empty()) return refuse(msg::no_messages);

  journal::Job job;
  job.id = core::text::random_uuid_text(*parts_.inputs);
  job.song_id = current;
  job.title = title;
  job.digest = digest;
  // Every switch-off raises the generation, so one between the two steps makes `queue_prepared`
  // refuse this job.
  job.generation = flags_->generation.load();
  job.phase = std::string(journal::phase::prepared);
  job.packets = std::move(packets);
  const auto total = job.packets.size();
  const auto names = route_names(job.packets);
  const auto id = job.id;

  if (state->blocked) return core::fail(state->error);
  CORE_CHECK(
      journal::change_journal(state->journal, journal::journal_path(state->config_path), [&](journal::Journal& j) {
        // Cancelling comes before adding, or the new job would be cancelled along with the old
        // ones. Both changes are saved together or not at all.
        journal::cancel_prepared_jobs(j);
        return journal::add_job(j, job);
      }));
  // Drops navigation kept for jobs that are neither queued nor running, such as a replaced
  // preparation. It must run before the new entry is stored: that job is only prepared and would
  // be dropped too.
  std::erase_if(state->pending_navigation, [&](const auto& entry) {
    return std::none_of(state->journal.jobs.begin(), state->journal.jobs.end(), [&](const journal::Job& j) {
      return j.id == entry.first && (j.phase == journal::phase::queued || j.phase == journal::phase::running);
    });
  });
  if (navigation.sent) state->pending_navigation[id] = *navigation.sent;
  // Set only after the journal was saved, so the slot never names a job that the journal lacks.
  state->prepared = PreparedSlot{id, parts_.now()};
  return Value{{"job_id", id}, {"total", total}, {"route", names}, {"selected", navigation.answer}};
}

// Queues the prepared job and rings the bell; the sending itself happens elsewhere. The slot is
// checked first, then the journal compares the job with the present generation, digest and song.
core::Result<Value> OutputService::execute(const std::string& current, const std::string& digest, const Value& body) {
  const auto* id = core::json::text_member(body, "job_id");
  if (id == nullptr) return refuse(msg::job_id_missing);
  CORE_TRY(auto state, lock_state());
  const auto generation = flags_->generation.load();
  const auto& slot = state->prepared;
  // The id must match the newest preparation: after preparing A and then B, executing A is refused
  // even within its 60 seconds.
  if (!slot || slot->job_id != *id || parts_.now() - slot->at >= slot_life) return refuse(msg::slot_expired);
  if (!state->error.empty()) return core::fail(state->error);
  // One cue at a time: a job still queued or running in the journal blocks the next, as does an
  // active one in the state.
  if (state->active || has_active_job(state->journal)) return refuse(msg::wait_for_cue);
  if (state->blocked) return core::fail(state->error);
  CORE_CHECK(journal::change_journal(
      state->journal, journal::journal_path(state->config_path),
      [&](journal::Journal& j) { return journal::queue_prepared(j, *id, generation, digest, current); }));
  // Spends the slot, so a second press with the same id is refused. A failed journal change
  // returns before this and leaves the slot as it was.
  state->prepared.reset();
  flags_->bell.ring();
  return Value::object();
}

}  // namespace output
