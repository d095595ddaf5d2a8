/*
 * Runs the output side for the shell: it loads the saved routes and journal, starts the title and
 * worker threads, and answers the "output/" actions. An action passes the sleep test, then goes to
 * its own handler or through show_gate, which asks the peer gate before arming or cue work.
 * Handlers change the shared state under the output lock, and let go of it before they build the
 * status document. The threads share the flags with the service, so switching off takes effect
 * through `armed` and `generation` even before the lock is free.
 */
#include "output/service.hpp"

#include <algorithm>

#include "output/journal/job_steps.hpp"
#include "output/journal/journal_file.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/messages.hpp"
#include "output/routes/route_check.hpp"
#include "output/routes/route_file.hpp"
#include "output/routes/route_reader.hpp"
#include "output/samples/sample_actions.hpp"
#include "output/state/start_files.hpp"
#include "output/state/view_lookup.hpp"
#include "output/worker/output_worker.hpp"

namespace output {
namespace {

namespace msg = messages;
using core::json::Value;

core::Unexpected<core::Failure> refuse(std::string_view message) { return core::fail(std::string(message)); }

Value native_off() { return {{"enabled", false}, {"phase", "off"}, {"error", nullptr}}; }

}  // namespace

OutputService::OutputService(OutputState state, ServiceParts parts)
    : flags_(std::make_shared<OutputFlags>()),
      state_(std::make_shared<platform::Guarded<OutputState>>(std::move(state))),
      parts_(std::move(parts)),
      title_status_(std::make_shared<recorder_song::TitleStatus>(recorder_song::starting_status())) {
  // The lock ends with this statement; the reference stays good because the state lives in
  // `state_` and no other thread knows it yet.
  const std::string& config_path = state_->lock()->config_path;
  audio_ = local_audio::open_local_audio(parts_.catalogue ? *parts_.catalogue : local_audio::bundled_catalog(),
                                         local_audio::sample_folder_of(config_path), *parts_.inputs);
  if (!parts_.recorder) {
    // Copies the pointer rather than capturing `this`, so the command stays independent of the
    // service; the inputs must outlive both.
    core::text::PlatformInputs* inputs = parts_.inputs;
    parts_.recorder = [inputs](Value command) { return samples::send_recorder_command(std::move(command), *inputs); };
  }
  if (!parts_.ensure_recorder) parts_.ensure_recorder = [] { return core::ok(); };
}

core::Result<std::shared_ptr<OutputService>> OutputService::start(std::string config_path, ServiceParts parts) {
  auto files = load_start_files(config_path);
  OutputState state;
  state.config_path = std::move(config_path);
  state.routes = std::move(files.routes);
  state.journal = std::move(files.journal);
  state.error = std::move(files.error);
  // Any load error blocks the journal, yet the service still starts, so that its status can be
  // asked for.
  state.blocked = !state.error.empty();
  state.native_connection = native_off();
  std::shared_ptr<OutputService> service(new OutputService(std::move(state), std::move(parts)));
  // The hook holds the service only weakly, so that it never keeps it alive.
  std::weak_ptr<OutputService> weak = service;
  CORE_CHECK(service->parts_.peer->set_output_stop_hook([weak]() -> core::Result<void> {
    const auto strong = weak.lock();
    return strong ? strong->disarm() : core::ok();
  }));
  // The threads come last: a refused stop hook ends the start before either of them runs.
  if (service->parts_.title_thread) CORE_CHECK(service->start_title_thread());
  if (service->parts_.worker) CORE_CHECK(service->start_worker());
  return service;
}

core::Result<void> OutputService::start_title_thread() {
  recorder_song::TitleThreadParts parts{flags_,    parts_.library,     parts_.peer,   title_status_,
                                        activity_, parts_.title_ports, parts_.inputs, parts_.now};
  auto thread = platform::OwnedThread::start(recorder_song::title_thread_name,
                                             [parts = std::move(parts)] { recorder_song::run_title_link(parts); });
  if (!thread) return refuse(msg::title_thread_not_started);
  title_thread_.emplace(std::move(*thread));
  return core::ok();
}

core::Result<void> OutputService::start_worker() {
  WorkerParts parts{{parts_.library, parts_.peer, parts_.inputs}, activity_};
  auto thread = platform::OwnedThread::start(
      worker_thread_name,
      [flags = flags_, state = std::weak_ptr(state_), parts = std::move(parts)] { run_worker(flags, state, parts); });
  if (!thread) return refuse(msg::worker_not_started);
  worker_.emplace(std::move(*thread));
  return core::ok();
}

void OutputService::stop_device_audio() {
  audio_->stop_generation.fetch_add(1);
  (void)local_audio::stop_player(*audio_);
}

void OutputService::set_sleeping(bool asleep) {
  if (asleep) stop_device_audio();
  flags_->sleeping.store(asleep);
}

OutputService::~OutputService() {
  stop_device_audio();
  // The flags change before the bell rings, so a worker woken by it finds output already off.
  flags_->stop.raise();
  flags_->armed.store(false);
  flags_->generation.fetch_add(1);
  flags_->bell.ring();
  // A handler that still holds the lock finishes before the worker is waited for.
  { auto once = state_->lock(); }
  if (title_thread_) title_thread_->join_for(platform::OwnedThread::default_join_wait);
  if (worker_) worker_->join_for(platform::OwnedThread::default_join_wait);
  local_audio::join_download(*audio_, platform::OwnedThread::default_join_wait);
}

// A poisoned lock gives no access to the state; the caller gets the restart message instead.
core::Result<OutputService::StateAccess> OutputService::lock_state() {
  auto access = state_->lock();
  if (access.poisoned()) return refuse(msg::restart);
  return access;
}

core::Result<void> OutputService::disarm() {
  // Both flags change before the lock is asked for, so a sender holding it finishes its packet and
  // then finds its job out of date. The generation is needed as well as `armed`: after a quick new
  // arm(), a job of generation 4 still fails against 5.
  flags_->armed.store(false);
  flags_->generation.fetch_add(1);
  CORE_TRY(auto state, lock_state());
  state->prepared.reset();
  state->pending_navigation.clear();
  state->discovery.reset();
  state->native_connection = native_off();
  // What was prepared or pending is dropped above even when the journal is blocked; only the
  // settling needs a usable journal.
  if (state->blocked) return core::fail(state->error);
  auto settled =
      journal::change_journal(state->journal, journal::journal_path(state->config_path), [](journal::Journal& j) {
        journal::settle_open_jobs(j, msg::output_stopped);
        return core::ok();
      });
  // arm() and save_routes() test `error`, so a failed save holds them back. `blocked` stays false,
  // and a later disarm() tries the journal again.
  if (!settled) state->error = settled.error().message;
  return settled;
}

core::Result<Value> OutputService::handle_action(std::string_view path, const Value& body) {
  // Status is answered even while asleep. The sleep test refuses the other actions,
  // "output/disarm" among them, but not the peer's stop hook, which calls disarm() directly.
  if (path == "output/status") return status_document();
  if (flags_->sleeping.load()) return refuse(msg::asleep);
  if (path.starts_with("output/samples_")) return sample_action(path, body);
  if (path == "output/discover") return discover();
  if (path == "output/native_status") return native_status();
  if (path == "output/disarm") {
    CORE_CHECK(disarm());
    return status_document();
  }
  if (path == "output/cancel") return cancel(body);
  if (path == "output/routes") return save_routes(body);
  return show_gate(path, body);
}

core::Result<Value> OutputService::sample_action(std::string_view path, const Value& body) {
  // Held until the reply, so sample actions run one after another.
  auto held = sample_lock_.lock();
  if (held.poisoned()) return refuse(msg::sample_control_busy);
  // Just tests that the state is usable. The access is not kept, because `switch_off` leads to
  // disarm(), which takes the same lock.
  CORE_CHECK(lock_state());
  const std::function<core::Result<void>()> switch_off = [this] { return disarm(); };
  const samples::SampleContext context{*parts_.library,        *parts_.peer, audio_,     parts_.recorder,
                                       parts_.ensure_recorder, switch_off,   parts_.now, parts_.sleep};
  return samples::handle_action(context, path, body);
}

core::Result<Value> OutputService::show_gate(std::string_view path, const Value& body) {
  CORE_CHECK(lock_state());
  CORE_TRY(const bool allowed, parts_.peer->output_allowed());
  if (!allowed) return refuse(msg::not_a_leader);
  CORE_CHECK(parts_.peer->check_midi_role());
  // Arming comes before the `armed` test, as it is the action that makes that test pass.
  if (path == "output/arm") return arm();
  if (!flags_->armed.load()) return refuse(msg::arm_first);
  return cue_action(path, body);
}

// The caller holds the output lock. A running discovery is kept with the sessions it has found, so
// repeated calls cost nothing; a browser that cannot browse is shut down before the refusal.
core::Result<void> OutputService::start_discovery(OutputState& state) {
  if (state.discovery) return core::ok();
  auto browser = parts_.browsers ? parts_.browsers() : nullptr;
  if (!browser) return refuse(msg::discovery_failed);
  auto events = browser->browse(apple_midi_service);
  if (!events) {
    browser->shutdown();
    return refuse(msg::discovery_failed);
  }
  state.discovery.emplace(std::move(browser), std::move(events).value());
  return core::ok();
}

core::Result<Value> OutputService::arm() {
  {
    CORE_TRY(auto state, lock_state());
    if (!state->error.empty()) return core::fail(state->error);
    if (state->routes.empty()) return refuse(msg::no_routes);
    // The change alters nothing, but a failure to carry it out ends arm() here, before output is
    // on.
    CORE_CHECK(journal::change_journal(state->journal, journal::journal_path(state->config_path),
                                       [](journal::Journal&) { return core::ok(); }));
    const bool names_session =
        std::any_of(state->routes.begin(), state->routes.end(), [](const Route& r) { return r.service.has_value(); });
    // Routes that name a session get their address from the discovery's table, so without one
    // their packets could not be built.
    if (names_session) CORE_CHECK(start_discovery(*state));
    // Set last, so that a failure above leaves the switch as it was.
    flags_->armed.store(true);
  }
  return status_document();
}

core::Result<Value> OutputService::save_routes(const Value& body) {
  const auto routes = parse_routes(member_or_null(body, "routes"));
  if (!routes) return refuse(msg::routes_invalid);
  CORE_CHECK(validate_routes(*routes));
  // Comes after the checks, so a faulty body leaves output running. Once it has run, output stays
  // off until the next arm(), even if the save below fails.
  CORE_CHECK(disarm());
  {
    CORE_TRY(auto state, lock_state());
    if (!state->error.empty()) return core::fail(state->error);
    // The file is written before the routes in memory change: a failed write leaves the old ones
    // in use.
    CORE_CHECK(output::save_routes(state->config_path, *routes));
    state->routes = *routes;
  }
  return status_document();
}

// Needs neither an armed output nor the peer gate's consent, and leaves `generation` alone, so
// other jobs stay current.
core::Result<Value> OutputService::cancel(const Value& body) {
  const auto* id = core::json::text_member(body, "job_id");
  {
    CORE_TRY(auto state, lock_state());
    if (id == nullptr) return refuse(msg::job_id_missing);
    if (state->blocked) return core::fail(state->error);
    CORE_CHECK(journal::change_journal(state->journal, journal::journal_path(state->config_path),
                                       [&](journal::Journal& j) { return journal::cancel_job(j, *id); }));
  }
  return status_document();
}

// Works with output off, so sessions can be looked for before arming. The inner block frees the
// lock first, since the status document reads the library, whose lock comes before this one.
core::Result<Value> OutputService::discover() {
  {
    CORE_TRY(auto state, lock_state());
    CORE_CHECK(start_discovery(*state));
  }
  return status_document();
}

core::Result<Value> OutputService::native_status() {
  CORE_CHECK(lock_state());
  // No native MIDI provider exists on this platform.
  return Value{{"available", false}, {"devices", Value::array()}, {"error", std::string(msg::android_app_only)}};
}

}  // namespace output
