#pragma once
// The script message handler with reply `divadi`: each message of the page
// is one native call, handed as its text to the program; its answer goes
// back as the reply's JSON text (a JS string), its failure as the Dutch
// message.
//
// Threads: WebKit delivers messages on the main thread. A call may be
// answered on any thread; the answer moves to the main loop before it
// touches WebKit.

#include <webkit2/webkit2.h>

#include "platform/window/module_window.hpp"

namespace platform::window {

inline constexpr const char* page_handler = "divadi";

struct PageBridge {
  // Set before the page loads; a message that comes without it is left
  // unhandled.
  PageMessages messages;
  // Where reply values are made; set by `connect_page_bridge`.
  JSCContext* values = nullptr;

  PageBridge() = default;
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;
  ~PageBridge();
};

// Registers the handler on `manager`; `bridge` must outlive `manager`.
void connect_page_bridge(WebKitUserContentManager* manager, PageBridge& bridge);

}  // namespace platform::window
