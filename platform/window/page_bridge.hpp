#pragma once
// The script message handler with reply `divadi`: each message of the page
// is one native call, handed to the command table; its reply goes back as
// the canonical JSON text (a JS string), its failure as the Dutch message.
//
// Threads: WebKit delivers messages on the main thread. A call may be
// answered on any thread; the answer moves to the main loop before it
// touches WebKit.

#include <webkit2/webkit2.h>

#include <functional>

#include "platform/call.hpp"

namespace platform::window {

inline constexpr const char* page_handler = "divadi";

struct PageBridge {
  // Until it is set, every call fails as an unknown command.
  std::function<bool(Call& call)> invoke;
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
