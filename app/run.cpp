#include "app/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/commands/command_table.hpp"
#include "app/library/file_loader.hpp"
#include "app/messages.hpp"
#include "app/setup.hpp"
#include "app/stop.hpp"
#include "app/webui/content_policy.hpp"
#include "app/webui/embedded_asset.hpp"
#include "network/companion/ask.hpp"
#include "network/companion/entry.hpp"
#include "platform/data_folder.hpp"
#include "platform/instance_lock.hpp"
#include "platform/large_blocks.hpp"
#include "platform/ipc/announcement.hpp"
#include "platform/ipc/server.hpp"
#include "platform/ipc/token.hpp"
#include "platform/stop_signals.hpp"
#include "platform/threads/task_pool.hpp"

#if DIVADI_HAS_WINDOW
#include "platform/window/desktop_window.hpp"
#include "platform/window/page_address.hpp"
#endif

namespace app {
namespace {

constexpr int start_failed_status = 1;
constexpr std::size_t blocking_threads = 4;

int refuse_start(std::string_view text) {
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  return start_failed_status;
}

int refuse_setup(std::string_view text) {
  return refuse_start(std::string(message::start_failed) + ": " + std::string(text));
}

bool environment_is(const char* name, std::string_view value) {
  const char* set = std::getenv(name);
  return set != nullptr && value == set;
}

bool has_display() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The page address carries the token so that the person who started the
// program can open the front end in a browser; it goes only to our own
// output, as the 0600 file holds it too.
void announce(const std::string& folder, std::uint16_t port, const std::string& token,
              const platform::ipc::Announcement& file) {
  const auto number = static_cast<unsigned>(port);
  std::printf("ipc: http://127.0.0.1:%u\npage: http://127.0.0.1:%u/#ipc=%s\nipc-file: %s\ndata: %s\n", number, number,
              token.c_str(), file.path().c_str(), folder.c_str());
  std::fflush(stdout);
}

// A running instance on this data folder took over this start: it was asked
// to open its window (or, for a background start, only to wake) and said it
// did. Its failures are dropped; the start goes on to the lock.
bool handed_over() {
  using network::companion::CompanionApp;
  const auto entry = network::companion::read_entry(CompanionApp::setlist);
  return entry &&
         network::companion::activate_app(CompanionApp::setlist, *entry, !network::companion::is_background_start());
}

core::Result<RunningApp> start_services(const std::string& folder) {
  const auto loader = file_library_loader(system_inputs());
  return setup(folder, *loader, system_activity_clock());
}

// The command table as the window and the loopback listener call it. It
// holds the context weakly, so that the stop releases the services however
// long the window or the server keeps the table; a call after that is
// dropped unanswered, as one that comes while the pool stops.
std::function<bool(platform::Call&)> command_table(const std::shared_ptr<AppContext>& context,
                                                   platform::TaskPool& pool) {
  return [weak = std::weak_ptr(context), &pool](platform::Call& call) {
    const auto context = weak.lock();
    return context == nullptr || invoke_handler(context, pool, call);
  };
}

// From set-up to the stop signal.
int serve(const std::string& folder) {
  auto running = start_services(folder);
  if (!running) return refuse_setup(running.error().message);
  auto token = platform::ipc::new_token();
  if (!token) return refuse_setup(token.error().message);

  // Declared before the pool so that it outlives every reply the pool's
  // tasks still answer while the pool stops.
  std::unique_ptr<platform::ipc::Server> server;
  platform::TaskPool pool(blocking_threads, "divadi-task");
  auto started = platform::ipc::Server::start(command_table(running->context, pool), *token,
                                              {webui::desktop_asset, webui::content_security_policy("'self'")});
  if (!started) return refuse_setup(started.error().message);
  server = std::move(started).value();

  auto file = platform::ipc::Announcement::write(folder, server->port(), *token);
  if (!file) return refuse_setup(file.error().message);
  announce(folder, server->port(), *token, *file);

  (void)platform::wait_for_stop_signal();
  file->remove();
  stop_app(std::move(*running), pool, [&server] { server->stop(); });
  return 0;
}

#if DIVADI_HAS_WINDOW
// What a focus of the window touches, once set-up has run. Main thread only.
struct FocusTarget {
  std::shared_ptr<AppActivity> activity;
  platform::TaskPool* pool = nullptr;

  // The touch may wait for a running command; the event loop does not.
  void touch() const {
    if (!activity || pool == nullptr) return;
    (void)pool->post([activity = activity] { (void)activity->touch_activity(); });
  }
};

// The window `main`, not visible yet; `target` must outlive it.
core::Result<std::unique_ptr<platform::window::DesktopWindow>> open_window(const FocusTarget& target) {
  platform::window::WindowConfig config;
  config.title = std::string(product_name);
  config.width = 480;
  config.height = 900;
  config.min_width = 320;
  config.min_height = 600;
  config.files = webui::desktop_asset;
  config.content_policy = webui::content_security_policy(platform::window::page_origin);
  config.on_focus = [&target] { target.touch(); };
  return platform::window::DesktopWindow::create(std::move(config));
}

// From set-up to the window's close or the stop signal.
int serve_window(const std::string& folder, std::unique_ptr<platform::window::DesktopWindow> window,
                 FocusTarget& target) {
  auto running = start_services(folder);
  if (!running) return refuse_setup(running.error().message);

  platform::TaskPool pool(blocking_threads, "divadi-task");
  window->serve(command_table(running->context, pool));
  target = {running->context->activity, &pool};
  running->companion->set_window([window = window.get()]() -> core::Result<void> {
    window->present();
    return core::ok();
  });
  if (!network::companion::is_background_start()) {
    auto shown = window->show();
    if (!shown) return refuse_setup(shown.error().message);
  }

  // Ends on a stop signal too (the loop takes them, see `run`).
  const int code = window->run();
  const auto companion = running->companion;
  stop_app(std::move(*running), pool, [&] {
    companion->set_window({});
    target = {};
  });
  return code;
}

// The window when the build has one, its module loads and a display can be
// opened; otherwise the headless stand-in.
int serve_desktop(const std::string& folder) {
  FocusTarget target;
  auto window = open_window(target);
  if (!window) {
    const std::string line = window.error().message + ". " + std::string(message::runs_without_window);
    std::fprintf(stderr, "%s\n", line.c_str());
    return serve(folder);
  }
  return serve_window(folder, std::move(window).value(), target);
}
#else
int serve_desktop(const std::string& folder) {
  std::fprintf(stderr, "%s\n", std::string(message::no_window_yet).c_str());
  return serve(folder);
}
#endif

}  // namespace

int run() {
  platform::give_large_blocks_back();
  const auto folder = network::companion::app_data_dir(network::companion::CompanionApp::setlist);
  if (!folder) return refuse_start(folder.error().message);
  if (!platform::create_data_folder(*folder)) return refuse_start(message::data_folder_missing);
  // Held until the process ends.
  const auto lock = platform::acquire_or_hand_over(*folder, platform::instance_lock_patience, handed_over);
  if (!lock) return refuse_start(lock.error().message);
  if (!lock->held()) return 0;

  // Before the first thread starts, so that every thread inherits the mask.
  platform::block_stop_signals();
  if (!environment_is("DIVADI_SHOW_HEADLESS", "1") && has_display()) return serve_desktop(*folder);
  return serve(*folder);
}

}  // namespace app
