#pragma once
// The program: one instance per data folder, its services, and the IPC
// stand-in until SIGINT or SIGTERM.
//
// Start-up, on the main thread: resolve and create the data folder, take the
// single-instance lock (a second start gives up after 12 s), block the stop
// signals, run set-up, start the blocking pool and the IPC stand-in, write
// `headless-ipc.json`, and print where the IPC and the data folder are. Each
// failure writes one line to the error output and ends the start.
//
// This version has no window: every start runs headless; a start that could
// show one says so on the error output.

namespace app {

// The process's exit status: 0 after a normal end (a stop signal), 1 when
// the start failed.
[[nodiscard]] int run();

}  // namespace app
