#pragma once
// The channel of a page's call in the desktop window: each message runs
// `window.DivadiNative.deliver(<channel number>, "<text>")` in the page that
// made the call, which answers true while that call's channel still
// listens. Once a send failed, every later one fails at once.
//
// Threads: any thread but the main one (a send waits for the page).

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/call.hpp"
#include "platform/window/module_window.hpp"

namespace platform::window {

class PageChannel : public CallChannel {
 public:
  PageChannel(RunInPage run_in_page, std::uint64_t number) : run_(std::move(run_in_page)), number_(number) {}

  bool send(std::string text) override;

 private:
  RunInPage run_;
  std::uint64_t number_;
  std::atomic<bool> gone_{false};
};

// The script that hands `text` to channel `number` of the page.
[[nodiscard]] std::string delivery_script(std::uint64_t number, std::string_view text);

}  // namespace platform::window
