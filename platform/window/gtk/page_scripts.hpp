#pragma once
// Scripts that the program runs in the page, for the channels of its calls:
// each runner is bound to the page load that was shown when it was made,
// so a page that was left or loaded again never gets a message meant for
// the one before.
//
// Threads: `run` from any thread but the main one; it waits until the main
// loop has run the script. Everything else on the main thread. After
// `close` (the loop ended, the window goes) every waiting and later run
// answers false and the view is no longer touched.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/window/module_window.hpp"

namespace platform::window {

class PageScripts : public std::enable_shared_from_this<PageScripts> {
 public:
  explicit PageScripts(WebKitWebView* view) : view_(view) {}

  // A new page load has begun to show.
  void page_changed();
  void close();
  // The runner for the page shown now.
  [[nodiscard]] RunInPage runner();

 private:
  struct Job;
  bool run(const std::string& script, std::uint64_t page);
  static gboolean start_on_main(gpointer data);
  static void on_finished(GObject* view, GAsyncResult* result, gpointer data);
  void resolve(const std::shared_ptr<Job>& job, bool value);
  [[nodiscard]] bool current(std::uint64_t page);

  WebKitWebView* view_;
  std::mutex mutex_;
  std::uint64_t page_ = 0;
  bool closed_ = false;
  std::set<std::shared_ptr<Job>> waiting_;
};

}  // namespace platform::window
