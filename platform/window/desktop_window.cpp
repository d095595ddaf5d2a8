/*
 * Opens a desktop window through a shared module loaded at run time and passes what its page sends
 * to an `Invoke`. `create` finds the module's entry point and has it build the window; `serve`
 * then installs a handler that turns each page text into a `Call` whose reply becomes the page's
 * answer. The other methods forward to the module's window.
 */
#include "platform/window/desktop_window.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/messages.hpp"
#include "platform/window/page_channel.hpp"
#include "platform/window/page_message.hpp"

namespace platform::window {
namespace {

// The module's entry point. Loaded once and kept: the window's libraries
// start threads and register types that outlive any one window.
core::Result<OpenModuleWindow> module_entry_point() {
  std::error_code unknown;
  // The module is looked for beside the running executable, so the working directory does not
  // matter.
  const auto executable = std::filesystem::read_symlink("/proc/self/exe", unknown);
  if (unknown) return core::fail(messages::window_module_unusable(module_file));
  const std::string path = (executable.parent_path() / module_file).string();
  // RTLD_NOW makes an unresolved function fail here rather than at its first call.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  void* entry = module != nullptr ? dlsym(module, module_entry) : nullptr;
  if (entry == nullptr) return core::fail(messages::window_module_unusable(path));
  return reinterpret_cast<OpenModuleWindow>(entry);
}

// The page's message as a call to `invoke`; its reply as the page's answer.
// A call whose argument names the channel gets one onto the page's number.
void hand_over(const Invoke& invoke, std::string text, AnswerPage answer, RunInPage run_in_page) {
  auto message = read_page_message(text);
  if (!message) {
    answer({false, message.take_error().message});
    return;
  }
  Call call{std::move(message->command), std::move(message->args),
            ReplyHandle([answer = std::move(answer)](Reply reply) {
              answer(reply ? PageAnswer{true, reply->text()} : PageAnswer{false, reply.error().message});
            })};
  if (message->channel && names_channel(call.args))
    call.channel = std::make_shared<PageChannel>(std::move(run_in_page), *message->channel);
  // An `invoke` that returns false must leave the call's command and reply in place: both are used
  // here to answer the page.
  if (!invoke || !invoke(call)) call.reply.answer(core::fail(messages::unknown_command(call.command)));
}

}  // namespace

core::Result<std::unique_ptr<DesktopWindow>> DesktopWindow::create(WindowConfig config) {
  // A static, so the lookup runs once per process even with several threads here; a failure is
  // kept as well, and later calls report it without a new try.
  static const auto open = module_entry_point();
  if (!open) return core::fail(open.error().message);
  std::string failure;
  auto window = (*open)(std::move(config), failure);
  if (!window) return core::fail(std::move(failure));
  return std::unique_ptr<DesktopWindow>(new DesktopWindow(std::move(window)));
}

DesktopWindow::DesktopWindow(std::unique_ptr<ModuleWindow> window) : window_(std::move(window)) {}

DesktopWindow::~DesktopWindow() = default;

void DesktopWindow::serve(Invoke invoke) {
  window_->serve([invoke = std::move(invoke)](std::string text, AnswerPage answer, RunInPage run_in_page) {
    hand_over(invoke, std::move(text), std::move(answer), std::move(run_in_page));
  });
}

core::Result<void> DesktopWindow::show() {
  window_->show();
  return {};
}

void DesktopWindow::present() { window_->present(); }

int DesktopWindow::run() { return window_->run(); }

void DesktopWindow::quit() { window_->quit(); }

}  // namespace platform::window
