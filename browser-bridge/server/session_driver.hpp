#pragma once
// The browser session on an admitted connection: drives a `SessionEngine`
// with the socket (through `WebSocketTransport`), the 150 ms ticker and the
// blocking pool, and reports the reason it ended through the socket task's
// `done`.
//
// Serving: each pass takes one of the sources that are ready (a browser
// message, a due tick, a value of the assistant's stream channel), starting
// at one chosen at random so a busy source cannot starve the others; when
// none is, it waits for the first. A late tick fires at once, so missed
// ticks are caught up in a burst. The channel cannot be waited on from this
// thread: each placed value posts a notice through the mailbox. While a
// request is with the app nothing else is handled; the browser's next
// messages wait in the socket, the stream's values in the channel.
//
// Lifetime: a keep-alive wait of its own holds the driver until it ends; its
// stored callbacks hold it only weakly. Tearing down the server's runtime
// destroys that wait, then the driver, whose mailbox then drops any pool
// result still coming.
//
// Threads: the server's one thread; app calls run on `pool`.

#include <memory>
#include <optional>

#include "browser-bridge/server/session_engine.hpp"
#include "browser-bridge/server/websocket_admission.hpp"
#include "platform/threads/task_pool.hpp"

namespace browser_bridge::server {

// The session of `/v1/ws` connections, its app calls on `pool`.
[[nodiscard]] BrowserSession browser_session(std::shared_ptr<platform::TaskPool> pool);

// Runs one session; `local` for a browser on this computer.
void run_browser_session(SocketSession session, SessionDone done, std::shared_ptr<platform::TaskPool> pool,
                         std::optional<LocalContext> local);

}  // namespace browser_bridge::server
