#pragma once
// The native command table: the one way from the front end into native code.
//
// Thirteen commands, matched byte for byte. Four are answered in the table
// at once (`open_startpunt`, `app_update_info`, `qa_report`, `qa_window`);
// the other nine move their whole call onto the blocking pool and answer
// from there. The table keeps no state. Commands whose subsystem this
// version lacks read their arguments and answer that the function is not
// available yet.
//
// Called on the IPC thread; never blocks.

#include <memory>

#include "app/context.hpp"
#include "platform/call.hpp"
#include "platform/threads/task_pool.hpp"

namespace app {

// False, with the call left as it was, when no command has the call's name;
// the framework answers that itself. True when the table took the call: it
// is answered, or (when the pool is stopping) dropped unanswered.
[[nodiscard]] bool invoke_handler(const std::shared_ptr<AppContext>& context, platform::TaskPool& pool,
                                  platform::Call& call);

}  // namespace app
