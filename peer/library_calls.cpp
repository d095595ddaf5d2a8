/*
 * Each call hands its work to `under_lock`, which runs it under one hold of the library lock and
 * carries its typed result out. Values read together therefore come from the same state of the
 * document. A refused lock becomes the restart message, while a failure of the work itself reaches
 * the caller unchanged. The calls that need the live library check for it first and answer with
 * the same restart message when there is none.
 */
#include "peer/library_calls.hpp"

#include <functional>

#include "core/following/follow_leader.hpp"
#include "core/following/show_position.hpp"
#include "core/show/position_records.hpp"
#include "peer/base/messages.hpp"

namespace peer {
namespace {

using core::view::LibraryAccess;

// `work` under one hold of the library lock; the seam's own text for a
// poisoned lock is the app's, the peer service gives the band app's.
template <class T>
core::Result<T> under_lock(core::view::SharedLibrary& library,
                           const std::function<core::Result<T>(LibraryAccess&)>& work) {
  // Stays empty when the work never ran, which is how a refused lock is told from work that ran
  // and failed.
  std::optional<core::Result<T>> out;
  (void)library.with_lock([&](LibraryAccess& access) -> core::Result<core::json::Value> {
    // The work's own error is stored here too; the lambda then reports success with an empty
    // value, since the seam's result is ignored.
    out.emplace(work(access));
    return core::json::Value();
  });
  if (!out) return core::fail(messages::restart);
  return std::move(*out);
}

// Whole seconds, rounded down: 1,999 ms gives 1.
std::uint64_t now_seconds(core::text::PlatformInputs& inputs) { return inputs.wall_clock_ms() / 1000; }

}  // namespace

core::Result<std::optional<core::records::CueBinding>> cue_binding(core::view::SharedLibrary& library) {
  return under_lock<std::optional<core::records::CueBinding>>(
      library, [](LibraryAccess& access) -> core::Result<std::optional<core::records::CueBinding>> {
        return access.cue_binding();
      });
}

core::Result<void> set_cue_binding(core::view::SharedLibrary& library,
                                   std::optional<core::records::CueBinding> binding) {
  // `binding` is captured by reference and moved on from there, so the work may run only once.
  return under_lock<void>(library, [&](LibraryAccess& access) { return access.set_cue_binding(std::move(binding)); });
}

core::Result<core::view::LibraryFacts> library_facts(core::view::SharedLibrary& library,
                                                     core::text::PlatformInputs& inputs) {
  return under_lock<core::view::LibraryFacts>(library,
                                              [&](LibraryAccess& access) -> core::Result<core::view::LibraryFacts> {
                                                return access.library_facts(now_seconds(inputs));
                                              });
}

core::Result<std::pair<std::string, core::show::StampedPosition>> local_stamped_position(
    core::view::SharedLibrary& library, core::text::PlatformInputs& inputs) {
  using Local = std::pair<std::string, core::show::StampedPosition>;
  return under_lock<Local>(library, [&](LibraryAccess& access) -> core::Result<Local> {
    auto* live = access.live_library();
    if (live == nullptr) return core::fail(messages::restart);
    // Id and position are read in the same hold, so the position belongs to the device named
    // beside it.
    return Local{live->document().actor, core::following::stamped_show_position(*live, now_seconds(inputs))};
  });
}

core::Result<core::show::StampedPosition> take_show_position(core::view::SharedLibrary& library,
                                                             core::text::PlatformInputs& inputs,
                                                             const core::show::ShowPosition& position) {
  return under_lock<core::show::StampedPosition>(
      library, [&](LibraryAccess& access) -> core::Result<core::show::StampedPosition> {
        auto* live = access.live_library();
        if (live == nullptr) return core::fail(messages::restart);
        // One clock reading serves both the takeover and the stamp; two readings could fall on
        // either side of a second and disagree.
        const auto now = now_seconds(inputs);
        // A refusal returns here, so no stamped position is given for a takeover that failed.
        CORE_CHECK(core::following::follow_leader_position(*live, position, now));
        return core::following::stamped_show_position(*live, now);
      });
}

core::Result<core::json::ObjectPieces> state_view_with(core::view::SharedLibrary& library,
                                                       core::text::PlatformInputs& inputs, core::json::Value status) {
  return under_lock<core::json::ObjectPieces>(library,
                                              [&](LibraryAccess& access) -> core::Result<core::json::ObjectPieces> {
                                                CORE_TRY(auto view, access.status_view());
                                                const auto known = access.library_facts(now_seconds(inputs));
                                                // Overwrites whatever the caller put in these
                                                // members: its `status` was built before this hold
                                                // and may be older than the view. Only this call's
                                                // own copy of `status` changes.
                                                status["digest"] = known.digest;
                                                status["position"] = core::show::show_position_to_value(known.position);
                                                view.set("network", status);
                                                return view;
                                              });
}

}  // namespace peer
