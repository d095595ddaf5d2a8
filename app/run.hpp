#pragma once
// The program: one instance per data folder, its services, and the IPC
// stand-in until SIGINT or SIGTERM.
//
// Start-up, on the main thread: resolve and create the data folder, take the
// single-instance lock, block the stop signals, run set-up, start the blocking pool and the IPC stand-in, write
// `headless-ipc.json`, and print where the IPC and the data folder are. Each
// failure writes one line to the error output and ends the start.
//
// Before each try of the lock (every 100 ms for 12 s) a second start asks
// the instance that `companion.json` names to open its window (only to wake
// in a background start); when it confirms, the second start ends at once
// with status 0 and no message. Otherwise it gives up after 12 s.
//
// With a display (and unless `DIVADI_SHOW_HEADLESS` is "1") the program
// shows the window `main` instead of the IPC stand-in: it creates the window
// hidden, runs set-up, shows it (not in a background start) and runs the
// event loop until the window is closed or a stop signal comes. A window
// that cannot open, or a build without one, falls back to the stand-in with
// a line on the error output.

namespace app {

// The process's exit status: 0 after a normal end (a stop signal, the
// window closed, or a hand-over to the running instance), 1 when the start
// failed.
[[nodiscard]] int run();

}  // namespace app
