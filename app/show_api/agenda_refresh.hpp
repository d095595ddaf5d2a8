#pragma once
// `agenda/refresh`: the online agenda from the web service when the device
// is linked; otherwise the band's own feed, downloaded from the address in
// the library and imported with "agenda/import_ics" (the band hears of the
// change and a sync is asked for). The only path that lets go of the
// command lock while it waits for the network; it takes the lock back with
// the epoch check, so a refresh that outlived a pause or a re-open is not
// answered, nor is its download imported. Lock order: command lock, then
// library lock; neither is held during a download.

#include <cstdint>

#include "app/activity/activity.hpp"
#include "app/context.hpp"
#include "core/result.hpp"
#include "platform/call.hpp"

namespace app {

[[nodiscard]] core::Result<platform::ReplyText> agenda_refresh(AppContext& context, CommandPermit permit,
                                                               std::uint64_t epoch);

}  // namespace app
