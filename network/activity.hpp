#pragma once
// The process-wide activity record as the services below the app ask it:
// whether the app sleeps. The app installs its record once at set-up; until
// then, and after the record is gone, the app counts as awake.
//
// Thread rule: any thread may ask or install; asking takes a short lock of
// its own, and then the record's, so a caller may hold its service's locks
// but never the activity record's.

#include <functional>

namespace network {

// `sleeping` must be safe to call from any thread, must not block for long,
// and must itself hold the record only weakly.
void install_activity_record(std::function<bool()> sleeping);

// True while the installed record reports sleep; false without one.
[[nodiscard]] bool is_suspended();

}  // namespace network
