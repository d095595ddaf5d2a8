#pragma once
// The program's stop, in one order whatever ended it (a stop signal or the
// window closed), so that no request holds it:
// 1. Every long request is told to stop: the program's HTTPS transfers
//    (assistant turns, downloads, cloud rounds) end at once, and so does
//    every one asked for after this.
// 2. The blocking pool's tasks end and are joined. They answer through the
//    front end, still open: a turn cut by the stop closes its channel as
//    the page expects, and no answer waits on a closed server.
// 3. `close_front_end` closes the way requests come in. The answers it is
//    still writing get a short while (the IPC limits' `finish_time`) to go
//    out whole: their calls were carried out, and a client must not take a
//    saved change for a failed one.
// 4. The services are released in set-up's order (each stops and joins its
//    threads, its last completed write left as it is), the gateway and its
//    tunnels last, as every online request went through it, and then the
//    threads that were released on themselves are joined.
//
// Main thread only.

#include <functional>

#include "app/setup.hpp"
#include "platform/threads/task_pool.hpp"

namespace app {

void stop_app(RunningApp running, platform::TaskPool& pool, const std::function<void()>& close_front_end);

}  // namespace app
