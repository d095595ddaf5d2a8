/*
 * Brings the agenda caches of two devices together in at most two rounds: versions first, then
 * whole caches if the digests differ. `begin` fixes the text this side offers, and `take` uses
 * `caches_` to tell which round a frame belongs to. The helpers take the band-state lock under the
 * session's link generation before the library lock, so a refused link ends the read or the store
 * with an error.
 */
#include "peer/live/agenda_step.hpp"

#include "core/library/document_updates.hpp"
#include "core/live/action_call.hpp"
#include "peer/agenda/agenda_frames.hpp"
#include "peer/steps/library_exchange.hpp"

namespace peer {
namespace {

using core::json::Value;

// Only the copy is made under the locks; the JSON text is built after both are released.
core::Result<std::string> own_cache_text(const SessionContext& context) {
  std::optional<core::agenda::Cache> copy;
  {
    CORE_TRY(BandAccess held, lock_band_state(context.parts.band, context.link_generation));
    CORE_CHECK(with_live_library(context.parts.library, [&](core::view::LibraryAccess& access) -> core::Result<Value> {
      copy = access.live().document().online_agenda;
      return Value();
    }));
  }
  return agenda::agenda_events_to_json(copy);
}

core::Result<void> store_cache(const SessionContext& context, core::agenda::Cache cache) {
  bool changed = false;
  {
    CORE_TRY(BandAccess held, lock_band_state(context.parts.band, context.link_generation));
    CORE_CHECK(with_live_library(context.parts.library, [&](core::view::LibraryAccess& access) -> core::Result<Value> {
      CORE_TRY(changed, core::library::store_online_agenda(access.live().library, std::move(cache),
                                                           core::live::unix_time_now(context.parts.band.inputs)));
      return Value();
    }));
  }
  // A cache that changed nothing is not announced. The announcement runs after both locks are
  // released.
  if (!changed) return core::ok();
  return announce_change(context.parts.band);
}

// The answerer sends its version first; when the digests differ the dialer
// sends its cache first. Version frames that fail to travel end only this
// step, except the dialer's send; caches that fail to travel end the session.
class AgendaStep final : public SessionStep {
 public:
  core::Result<StepState> begin(SessionRun& run, Outbox& out) override {
    // Kept for the whole step, so the digest sent and the cache sent later describe the same text
    // even if the library changes in between.
    CORE_TRY(own_text_, own_cache_text(run.context));
    own_version_ = agenda::version_text(agenda::Version{1, agenda::agenda_digest(own_text_)});
    if (!run.context.initiator) out.push_back(own_version_);
    return StepState::waiting;
  }

  core::Result<StepState> take(SessionRun& run, std::string_view text, Outbox& out) override {
    const bool dialer = run.context.initiator;
    if (!caches_) {
      auto version = agenda::read_version(text);
      if (!version) return StepState::done;
      // Sent before the check below, so the answerer gets this version even when the dialer
      // refuses the one it received.
      if (dialer) out.push_back(own_version_);
      CORE_CHECK(agenda::check_version(*version));
      if (version->digest == agenda::agenda_digest(own_text_)) return StepState::done;
      // From here on a lost frame ends the session, and the next frame is read as a cache.
      caches_ = true;
      if (dialer) out.push_back(own_text_);
      return StepState::waiting;
    }
    CORE_TRY(auto received, agenda::read_cache_frame(text));
    // Sent even when the dialer's frame held no cache, because the dialer waits for this one. It
    // is the text from `begin`, without what was just received.
    if (!dialer) out.push_back(own_text_);
    if (!received) return StepState::done;
    CORE_CHECK(store_cache(run.context, std::move(*received)));
    return StepState::done;
  }

  Loss lost_send(const SessionRun& run) const override {
    return caches_ || run.context.initiator ? Loss::ends_session : Loss::ends_step;
  }
  Loss lost_receive(const SessionRun&) const override { return caches_ ? Loss::ends_session : Loss::ends_step; }

 private:
  std::string own_text_, own_version_;
  bool caches_ = false;
};

}  // namespace

std::unique_ptr<SessionStep> make_agenda_step() { return std::make_unique<AgendaStep>(); }

}  // namespace peer
