#pragma once
// SIGINT and SIGTERM as an orderly end of the program.
//
// `block_stop_signals` must run on the main thread before any other thread
// starts: threads inherit the mask, so the signals reach only the thread that
// waits for them with `wait_for_stop_signal`, and every service sees a plain
// return of the main thread instead of an interrupted system call. A stop
// signal that lands on a thread a library started with the signals open is
// passed on to the thread that blocked them, so it still ends the program
// in order.

namespace platform {

void block_stop_signals();

// Waits until SIGINT or SIGTERM arrives (or is already pending); answers the
// signal's number.
[[nodiscard]] int wait_for_stop_signal();

}  // namespace platform
