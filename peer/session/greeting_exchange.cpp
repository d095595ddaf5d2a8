/*
 * Makes this device's greeting and checks the peer's against the live library. Both functions copy
 * what they need out of a library callback into a local, and use it only when that call succeeded.
 */
#include "peer/session/greeting_exchange.hpp"

#include "core/live/action_call.hpp"

namespace peer {

core::Result<Hello> build_hello(const SessionContext& context) {
  PeerShared& band = context.parts.band;
  CORE_TRY(BandAccess held, lock_band_state(band, context.link_generation));
  Hello hello;
  CORE_CHECK(with_live_library(
      context.parts.library, [&](core::view::LibraryAccess& access) -> core::Result<core::json::Value> {
        hello = make_hello(access, context.settings, context.own_port, core::live::unix_time_now(band.inputs));
        // The callback has to return a JSON value; the real result leaves through `hello`, so this
        // one stays empty.
        return core::json::Value();
      }));
  return hello;
}

core::Result<void> check_hello(const SessionContext& context, const Hello& hello) {
  std::string own_actor;
  CORE_CHECK(with_live_library(context.parts.library,
                               [&](core::view::LibraryAccess& access) -> core::Result<core::json::Value> {
                                 own_actor = access.live().document().actor;
                                 return core::json::Value();
                               }));
  // The comparison works on the copied id, after the library call has returned.
  return check_hello_fields(hello, own_actor);
}

}  // namespace peer
