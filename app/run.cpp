#include "app/run.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/commands/command_table.hpp"
#include "app/library/file_loader.hpp"
#include "app/messages.hpp"
#include "app/setup.hpp"
#include "app/webui/content_policy.hpp"
#include "app/webui/embedded_asset.hpp"
#include "platform/data_folder.hpp"
#include "platform/instance_lock.hpp"
#include "platform/ipc/announcement.hpp"
#include "platform/ipc/server.hpp"
#include "platform/ipc/token.hpp"
#include "platform/stop_signals.hpp"
#include "platform/threads/task_pool.hpp"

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

void announce(const std::string& folder, std::uint16_t port, const platform::ipc::Announcement& file) {
  std::printf("ipc: http://127.0.0.1:%u\nipc-file: %s\ndata: %s\n", static_cast<unsigned>(port),
              file.path().c_str(), folder.c_str());
  std::fflush(stdout);
}

// From set-up to the stop signal.
int serve(const std::string& folder) {
  const auto loader = file_library_loader(system_inputs());
  auto running = setup(folder, *loader, system_activity_clock());
  if (!running) return refuse_setup(running.error().message);
  auto token = platform::ipc::new_token();
  if (!token) return refuse_setup(token.error().message);

  // Declared before the pool so that it outlives every reply the pool's
  // tasks still answer while the pool stops.
  std::unique_ptr<platform::ipc::Server> server;
  platform::TaskPool pool(blocking_threads, "divadi-task");
  auto context = running->context;
  auto started = platform::ipc::Server::start(
      [context, &pool](platform::Call& call) { return invoke_handler(context, pool, call); }, *token,
      {webui::desktop_asset, webui::content_security_policy("'self'")});
  if (!started) return refuse_setup(started.error().message);
  server = std::move(started).value();

  auto file = platform::ipc::Announcement::write(folder, server->port(), *token);
  if (!file) return refuse_setup(file.error().message);
  announce(folder, server->port(), *file);

  (void)platform::wait_for_stop_signal();
  file->remove();
  pool.stop();
  server->stop();
  return 0;
}

}  // namespace

int run() {
  const auto folder = platform::resolve_data_folder(platform::data_folder_sources_from_environment());
  if (!folder) return refuse_start(folder.error().message);
  if (!platform::create_data_folder(*folder)) return refuse_start(message::data_folder_missing);
  // Held until the process ends.
  const auto lock = platform::acquire_instance_lock(*folder, platform::instance_lock_patience);
  if (!lock) return refuse_start(lock.error().message);

  // Before the first thread starts, so that every thread inherits the mask.
  platform::block_stop_signals();
  if (!environment_is("DIVADI_SHOW_HEADLESS", "1") && has_display())
    std::fprintf(stderr, "%s\n", std::string(message::no_window_yet).c_str());
  return serve(*folder);
}

}  // namespace app
