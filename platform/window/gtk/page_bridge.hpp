#pragma once
// The script message handler with reply `divadi`: each message of the page
// is one native call, handed as its text to the program with a runner of
// scripts in the page that sent it; its answer goes back as the reply's JSON
// text (a JS string), its failure as the Dutch message.
//
// Threads: WebKit delivers messages on the main thread. A call may be
// answered on any thread; the answer moves to the main loop before it
// touches WebKit.

#include <webkit2/webkit2.h>

#include <memory>

#include "platform/window/gtk/page_scripts.hpp"
#include "platform/window/module_window.hpp"

namespace platform::window {

inline constexpr const char* page_handler = "divadi";

struct PageBridge {
  // Set before the page loads; a message that comes without it is left
  // unhandled.
  PageMessages messages;
  // Where reply values are made; set by `connect_page_bridge`.
  JSCContext* values = nullptr;
  // Runs the scripts of the messages' channels; set with the view.
  std::shared_ptr<PageScripts> scripts;

  PageBridge() = default;
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;
  ~PageBridge();
};

// Registers the handler on `manager`; `bridge` must outlive `manager`.
void connect_page_bridge(WebKitUserContentManager* manager, PageBridge& bridge);

}  // namespace platform::window
