#pragma once
// The desktop window `main`: a GTK 3 window holding one WebKitGTK web view
// that shows the front end from a custom URI scheme and carries the page's
// native calls through a script message handler with reply.
//
// GTK and WebKit are in the window module (module_window.hpp), loaded from
// beside the executable when the first window is created; a program that
// never opens one never loads them. Without a usable module, `create` fails
// as it does without a display.
//
// Threads: everything but `quit` runs on the thread that called `create`
// (the main thread), which then runs the event loop in `run`. Replies to
// calls may be answered from any thread; they reach the page through the
// event loop.

#include <functional>
#include <memory>
#include <string>

#include "core/result.hpp"
#include "platform/call.hpp"
#include "platform/window/module_window.hpp"

namespace platform::window {

// Hands one call of the page to the command table; false when the table does
// not know the command (the call then fails with a Dutch message).
using Invoke = std::function<bool(Call& call)>;

class DesktopWindow {
 public:
  // Opens the display and creates the window, not visible. Fails when the
  // window module cannot be loaded or there is no display to open.
  [[nodiscard]] static core::Result<std::unique_ptr<DesktopWindow>> create(WindowConfig config);
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;
  ~DesktopWindow();

  // Starts the page; its calls go to `invoke` from then on.
  void serve(Invoke invoke);
  [[nodiscard]] core::Result<void> show();
  // Brings the window forward (out of the task bar, shown, on top, with the
  // focus); callable from any thread, carried out by the event loop.
  void present();
  // Runs the event loop until the window is closed, `quit` is called or
  // SIGINT or SIGTERM arrives (also one that came before); answers the
  // loop's exit code. The stop signals must be blocked in every thread
  // (platform::block_stop_signals) and nobody else may wait for them.
  int run();
  // Ends `run`; callable from any thread.
  void quit();

 private:
  explicit DesktopWindow(std::unique_ptr<ModuleWindow> window);
  std::unique_ptr<ModuleWindow> window_;
};

}  // namespace platform::window
