#pragma once
// What the window module (platform/window/gtk, built as a shared module of
// its own) and the program that loads it agree on: a window made by the
// module's one entry point, driven through this interface. Only standard
// types cross, so the module needs nothing of the program's own code and
// the program links none of GTK or WebKit.
//
// Threads: as desktop_window.hpp says of the window it stands behind.

#include <functional>
#include <memory>
#include <string>

#include "platform/web_file.hpp"

namespace platform::window {

// The module's file name, looked up beside the program's executable.
inline constexpr const char* module_file = "divadi-window.so";
// The name of the module's entry point, of type `OpenModuleWindow`.
inline constexpr const char* module_entry = "divadi_open_window";

struct WindowConfig {
  std::string title;
  int width = 0;
  int height = 0;
  int min_width = 0;
  int min_height = 0;
  WebFileLookup files;         // what the custom scheme serves
  std::string content_policy;  // sent with every page file
  // Called on the main thread each time the window gains the input focus.
  std::function<void()> on_focus;
};

// The answer to one message of the page: the reply's JSON text when `ok`,
// else the Dutch message the page's call fails with.
struct PageAnswer {
  bool ok = false;
  std::string text;
};

// Answers one message exactly once, from any thread. Dropped unanswered,
// the page's call gets no answer.
using AnswerPage = std::function<void(PageAnswer answer)>;
// Runs a script in the page that sent the message and answers whether it
// gave JavaScript true; false once that page was left or loaded again, or
// the window's loop has ended. Blocks until the page has run it: any thread
// but the main one.
using RunInPage = std::function<bool(const std::string& script)>;
// The text of one message of the page (see page_message.hpp).
using PageMessages = std::function<void(std::string text, AnswerPage answer, RunInPage run_in_page)>;

class ModuleWindow {
 public:
  virtual ~ModuleWindow() = default;
  // Starts the page; its messages go to `messages` from then on.
  virtual void serve(PageMessages messages) = 0;
  virtual void show() = 0;
  virtual void present() = 0;
  virtual int run() = 0;
  virtual void quit() = 0;
};

// Opens the display and creates the window, not visible; empty, with the
// Dutch reason in `failure`, when there is no display to open.
using OpenModuleWindow = std::unique_ptr<ModuleWindow> (*)(WindowConfig config, std::string& failure);

}  // namespace platform::window
