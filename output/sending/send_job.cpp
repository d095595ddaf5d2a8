#include "output/sending/send_job.hpp"

#include <thread>

#include "core/text/uuid.hpp"
#include "output/sending/job_digest.hpp"
#include "output/journal/job_steps.hpp"
#include "output/journal/journal_file.hpp"
#include "output/routes/messages.hpp"
#include "output/rtpmidi/udp_io.hpp"

namespace output {
namespace {

namespace msg = messages;
using journal::Packet;
using Clock = std::chrono::steady_clock;

core::Unexpected<core::Failure> refuse(std::string_view message) { return core::fail(std::string(message)); }

bool is_current(const SendContext& c) {
  return !c.flags.stop.raised() && c.flags.armed.load() && c.flags.generation.load() == c.job.generation;
}

rtpmidi::Endpoint peer_of(const Packet& p) { return {p.host, p.port}; }

// A change of the live journal on a saved copy; refused while the journal
// is locked.
template <class Change>
core::Result<void> change_live_journal(OutputState& state, Change&& change) {
  if (state.blocked) return core::fail(state.error);
  return journal::change_journal(state.journal, journal::journal_path(state.config_path), change);
}

core::Result<platform::Guarded<OutputState>::Access> lock(const SendContext& c) {
  auto access = c.state.lock();
  if (access.poisoned()) return refuse(msg::restart);
  return access;
}

rtpmidi::Identity new_identity(const SendContext& c) {
  return rtpmidi::identity_from_uuid(*core::text::parse_uuid_text(core::text::random_uuid_text(*c.parts.inputs)));
}

// What each packet needs before the job's clock starts.
core::Result<void> prepare_transports(const SendContext& c) {
  for (const auto& p : c.job.packets) {
    if (p.transport == "android_midi") {
      CORE_CHECK(check_job_current(c));
      // No native MIDI provider exists on this platform.
      return refuse(p.android ? msg::android_unavailable : msg::android_device_missing);
    }
    if (p.transport != "rtp_midi" || rtpmidi::find_session(c.sessions, peer_of(p)) != nullptr) continue;
    CORE_TRY(auto session, rtpmidi::open_session(peer_of(p), new_identity(c), [&] { return is_current(c); }));
    c.sessions.emplace(peer_of(p), std::move(session));
  }
  return core::ok();
}

core::Result<void> service_all(rtpmidi::RtpMidiTable& sessions) {
  for (auto& [peer, session] : sessions) CORE_CHECK(rtpmidi::service_session(session));
  return core::ok();
}

core::Result<void> send_osc(const platform::Socket& socket, const Packet& p) {
  const auto n = rtpmidi::send_to(socket, peer_of(p), p.bytes);
  if (n < 0) return refuse(msg::osc_send_broken);
  if (static_cast<std::size_t>(n) != p.bytes.size()) return refuse(msg::osc_send_short);
  return core::ok();
}

// Android MIDI packets never get here: their preparation already failed.
core::Result<void> send_packet(const SendContext& c, const platform::Socket& osc, const Packet& p) {
  if (p.transport != "rtp_midi") return send_osc(osc, p);
  auto* session = rtpmidi::find_session(c.sessions, peer_of(p));
  if (session == nullptr) return refuse(msg::midi_session_missing);
  return rtpmidi::send_midi(*session, p.bytes);
}

core::Result<void> send_current(const SendContext& c, const platform::Socket& osc, const Packet& p) {
  if (!is_current(c)) return refuse(msg::sending_stopped);
  return send_packet(c, osc, p);
}

// The packets from `first` on that are due by now; `first` itself at least.
std::size_t due_end(const SendContext& c, std::size_t first, Clock::time_point start) {
  const auto elapsed = Clock::now() - start;
  std::size_t end = first + 1;
  while (end < c.job.packets.size() && std::chrono::milliseconds(c.job.packets[end].at_ms) <= elapsed) ++end;
  return end;
}

// The checks and the sessions' service run at least every step; the last
// wait ends at the packet's time rather than a whole step later.
core::Result<void> wait_until(const SendContext& c, Clock::time_point due) {
  while (Clock::now() < due) {
    CORE_CHECK(check_job_current(c));
    CORE_CHECK(service_all(c.sessions));
    std::this_thread::sleep_until(std::min(due, Clock::now() + send_step));
  }
  return core::ok();
}

// One job on its way, and what the saved journal holds of it.
struct Run {
  const SendContext& c;
  const platform::Socket& osc;
  Clock::time_point start{};
  std::size_t handed = 0;   // packets that went out
  std::size_t begun = 0;    // the end of the last step whose sending began
  std::size_t marked = 0;   // `attempted` as saved
  std::size_t counted = 0;  // `sent` as saved

  [[nodiscard]] Clock::time_point due(std::size_t i) const {
    return start + std::chrono::milliseconds(c.job.packets[i].at_ms);
  }
};

// One durable save: what went out counted, the packets up to `mark` marked
// attempted. Its time plans the next saves.
core::Result<void> save_counts(Run& r, std::size_t mark) {
  CORE_TRY(auto state, lock(r.c));
  if (!is_current(r.c)) return refuse(msg::sending_stopped);
  const auto began = Clock::now();
  CORE_CHECK(change_live_journal(*state, [&](journal::Journal& j) -> core::Result<void> {
    if (mark > r.marked) CORE_CHECK(journal::mark_running(j, r.c.job.id, mark - 1));
    if (r.handed > r.counted) CORE_CHECK(journal::mark_packet_sent(j, r.c.job.id, r.handed - 1));
    return core::ok();
  }));
  r.c.saves.record(Clock::now() - began);
  r.marked = std::max(r.marked, mark);
  r.counted = r.handed;
  return core::ok();
}

core::Result<void> mark_from(Run& r, Clock::duration elapsed) {
  return save_counts(r, mark_end(r.c.job.packets, r.handed, elapsed, r.c.saves.lead()));
}

// The coming packets marked before they are due: at once when the first of
// them is due within two saves; else what went out is counted now and the
// mark waits for the last save's time before them, so that a job stopped
// in a long wait has nothing marked that did not go out.
core::Result<void> mark_coming(Run& r) {
  const auto lead = r.c.saves.lead();
  if (r.due(r.handed) - Clock::now() > 2 * lead) {
    if (r.handed > r.counted) CORE_CHECK(save_counts(r, r.marked));
    CORE_CHECK(wait_until(r.c, r.due(r.handed) - lead));
  }
  return mark_from(r, Clock::now() - r.start);
}

// The packets that are due and marked, under one hold of the output lock.
core::Result<void> send_due(Run& r) {
  CORE_TRY(auto state, lock(r.c));
  if (!is_current(r.c)) return refuse(msg::sending_stopped);
  for (const auto end = std::min(due_end(r.c, r.handed, r.start), r.marked); r.handed < end; ++r.handed) {
    r.begun = step_end(r.c.job.packets, r.handed);
    CORE_CHECK(send_current(r.c, r.osc, r.c.job.packets[r.handed]));
  }
  return core::ok();
}

core::Result<void> send_packets(Run& r) {
  const auto& packets = r.c.job.packets;
  // Packets due at once are marked before the clock starts, which then
  // starts from a saved journal.
  if (!packets.empty() && std::chrono::milliseconds(packets.front().at_ms) <= 2 * r.c.saves.lead())
    CORE_CHECK(mark_from(r, Clock::duration::zero()));
  r.start = Clock::now();
  while (r.handed < packets.size()) {
    if (r.handed == r.marked) CORE_CHECK(mark_coming(r));
    CORE_CHECK(wait_until(r.c, r.due(r.handed)));
    CORE_CHECK(check_job_current(r.c));
    CORE_CHECK(send_due(r));
  }
  return core::ok();
}

// A job that the sender ends itself is left as far as it got: what went
// out counted, and marks made ahead of steps that never began taken back,
// so that only a packet in doubt makes it uncertain. The failure that
// ended it stays the answer.
void leave_as_far_as_it_got(const Run& r) {
  if (r.marked == r.begun && r.counted == r.handed) return;
  auto state = r.c.state.lock();
  if (state.poisoned()) return;
  (void)change_live_journal(
      *state, [&](journal::Journal& j) { return journal::account_sending(j, r.c.job.id, r.begun, r.handed); });
}

// The job's end: counted and marked sent in one save, and its preset
// recorded for preset navigation while the library still is what the job
// was made from.
core::Result<void> finish(const Run& r) {
  const auto& c = r.c;
  std::optional<core::following::SentPreset> plan;
  {
    CORE_TRY(auto state, lock(c));
    CORE_CHECK(change_live_journal(*state, [&](journal::Journal& j) -> core::Result<void> {
      if (r.handed > r.counted) CORE_CHECK(journal::mark_packet_sent(j, c.job.id, r.handed - 1));
      return journal::mark_sent(j, c.job.id);
    }));
    if (const auto it = state->pending_navigation.find(c.job.id); it != state->pending_navigation.end()) {
      plan = it->second;
      state->pending_navigation.erase(it);
    }
  }
  if (!plan) return core::ok();
  auto recorded =
      c.parts.library->with_library([&](core::view::LibraryAccess& library) -> core::Result<core::json::Value> {
        if (is_current(c) && compute_digest(library.live()) == c.job.digest)
          core::following::record_sent_preset(library.live(), *plan);
        return core::json::Value();
      });
  if (!recorded) return core::unexpected(recorded.take_error());
  return core::ok();
}

}  // namespace

core::Result<void> check_job_current(const SendContext& c) {
  if (!is_current(c)) return refuse(msg::sending_stopped);
  CORE_TRY(const bool allowed, c.parts.peer->output_allowed());
  if (!allowed) return refuse(msg::not_a_leader);
  CORE_CHECK(c.parts.peer->check_midi_role());
  CORE_TRY(const auto digest,
           c.parts.library->with_library([](core::view::LibraryAccess& library) -> core::Result<core::json::Value> {
             return core::json::Value(compute_digest(library.live()));
           }));
  if (!digest.is_string() || digest.get_ref<const std::string&>() != c.job.digest) return refuse(msg::library_changed);
  return core::ok();
}

core::Result<void> send_job(const SendContext& c) {
  if (!is_current(c)) return refuse(msg::sending_stopped);
  {
    CORE_TRY(auto state, lock(c));
    state->active = c.job.id;
  }
  CORE_CHECK(check_job_current(c));
  CORE_CHECK(prepare_transports(c));
  const auto osc = rtpmidi::bound_udp_socket({0, 0, 0, 0}, 0);
  if (!osc.valid()) return refuse(msg::osc_port_unavailable);
  Run run{c, osc};
  if (auto sent = send_packets(run); !sent) {
    leave_as_far_as_it_got(run);
    return sent;
  }
  return finish(run);
}

}  // namespace output
