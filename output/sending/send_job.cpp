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

// Packet `i` under one hold of the output lock: its mark saved before it
// goes out and its count after. A stop or a new song waits for the lock,
// so it finds the job between packets, with nothing in doubt unless a
// send failed.
core::Result<void> send_marked(const SendContext& c, const platform::Socket& osc, std::size_t i) {
  CORE_TRY(auto state, lock(c));
  if (!is_current(c)) return refuse(msg::sending_stopped);
  CORE_CHECK(change_live_journal(*state, [&](journal::Journal& j) { return journal::mark_running(j, c.job.id, i); }));
  CORE_CHECK(send_packet(c, osc, c.job.packets[i]));
  if (c.parts.packet_out) c.parts.packet_out(i);
  return change_live_journal(*state, [&](journal::Journal& j) { return journal::mark_packet_sent(j, c.job.id, i); });
}

// The clock starts once every transport is ready; a packet already due
// goes out without a wait.
core::Result<void> send_packets(const SendContext& c, const platform::Socket& osc) {
  const auto start = Clock::now();
  for (std::size_t i = 0; i < c.job.packets.size(); ++i) {
    CORE_CHECK(wait_until(c, start + std::chrono::milliseconds(c.job.packets[i].at_ms)));
    CORE_CHECK(check_job_current(c));
    CORE_CHECK(send_marked(c, osc, i));
  }
  return core::ok();
}

// The job's end: marked sent, and its preset recorded for preset navigation
// while the library still is what the job was made from.
core::Result<void> finish(const SendContext& c) {
  std::optional<core::following::SentPreset> plan;
  {
    CORE_TRY(auto state, lock(c));
    CORE_CHECK(change_live_journal(*state, [&](journal::Journal& j) { return journal::mark_sent(j, c.job.id); }));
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
  CORE_CHECK(send_packets(c, osc));
  return finish(c);
}

}  // namespace output
