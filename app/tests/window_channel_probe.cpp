// The streaming channel of a page call, through the real window module: a
// page of its own (window_channel_page/) loads the desktop copy's command
// bridge and calls the small command table below.
//
// Steps, each started by the page's call, none by a clock:
//   "stream"      three messages on the call's channel, each taken before
//                 the next is sent, then the reply;
//   "after_reply" the page saw the three in order, then the reply; a send on
//                 that channel now fails;
//   "hold"        one message, which makes the page reload, and no reply;
//   "again"       the reloaded page's first channel call, answered at once,
//                 so that its next call's channel has the held one's number;
//   "reloaded"    a send on the held channel fails, while one on this call's
//                 channel, of the same number in the new page, is taken.
// Prints one line per step passed; exits 0 after the last, 1 on the first
// fault (a page error included), which it prints on stderr.
//
// Usage: window_channel_probe <folder of the probe page>

#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/webui/content_policy.hpp"
#include "app/webui/embedded_asset.hpp"
#include "core/files/read_limited.hpp"
#include "core/json/canonical.hpp"
#include "platform/stop_signals.hpp"
#include "platform/threads/task_pool.hpp"
#include "platform/window/desktop_window.hpp"
#include "platform/window/page_address.hpp"

namespace {

using core::json::Value;
using platform::window::DesktopWindow;

constexpr std::size_t page_file_bytes = 64 * 1024;
constexpr int streamed_messages = 3;

// The probe's page and script from its folder; every other file from the
// desktop copy, as the app's window serves it.
platform::WebFileLookup probe_files(std::string folder) {
  return [folder = std::move(folder)](std::string_view path) -> std::optional<platform::WebFile> {
    const bool page = path == "/" || path == "/index.html";
    if (!page && path != "/probe.js") return app::webui::desktop_asset(path);
    auto read = core::files::read_limited(folder + (page ? "/index.html" : "/probe.js"), page_file_bytes);
    if (read.outcome != core::files::LimitedRead::Outcome::text) return std::nullopt;
    return platform::WebFile{page ? "text/html; charset=utf-8" : "text/javascript; charset=utf-8",
                             std::move(read.text)};
  };
}

std::string message_text(const Value& message) { return core::json::canonical_text(message); }

class Probe {
 public:
  Probe(DesktopWindow& window, platform::TaskPool& pool) : window_(window), pool_(pool) {}

  // On the main thread; every send goes to the pool, since it waits for
  // the page, which the main loop runs.
  bool invoke(platform::Call& call) {
    if (call.command == "stream") return later(call, [this](Step& step) { stream(step); });
    if (call.command == "after_reply") return later(call, [this](Step& step) { after_reply(step); });
    if (call.command == "hold") return later(call, [this](Step& step) { hold(step); });
    if (call.command == "again") {
      call.reply.answer(platform::reply_text(Value()));
      return true;
    }
    if (call.command == "reloaded") return later(call, [this](Step& step) { reloaded(step); });
    if (call.command == "page_error") {
      const std::string* text = core::json::text_member(call.args, "text");
      fault("page error: " + (text ? *text : std::string("?")));
      call.reply.answer(platform::reply_text(Value()));
      return true;
    }
    return false;
  }

  [[nodiscard]] int verdict() {
    std::lock_guard lock(mutex_);
    return passed_ ? 0 : 1;
  }

 private:
  struct Step {
    Value args;
    std::shared_ptr<platform::CallChannel> channel;
    std::optional<platform::ReplyHandle> reply;
  };

  template <class Body>
  bool later(platform::Call& call, Body body) {
    auto step = std::make_shared<Step>(Step{std::move(call.args), std::move(call.channel), std::move(call.reply)});
    if (!pool_.post([step, body] { body(*step); })) fault("the pool refused a step");
    return true;
  }

  void stream(Step& step) {
    if (!step.channel) return fault("stream: the call brought no channel");
    for (int n = 1; n <= streamed_messages; ++n)
      if (!step.channel->send(message_text(Value{{"n", n}})))
        return fault("stream: the page refused message " + std::to_string(n));
    keep([&] { streamed_ = step.channel; });
    passed("the page took each message of a running call");
    step.reply->answer(platform::reply_text(Value{{"sent", streamed_messages}}));
  }

  void after_reply(Step& step) {
    const Value expected = {{"reply", {{"sent", streamed_messages}}}, {"seen", Value::array({1, 2, 3, "reply"})}};
    if (step.args != expected) return fault("after_reply: the page saw " + message_text(step.args));
    passed("the messages came in order, before the reply");
    if (kept(streamed_)->send(message_text(Value{{"n", 4}})))
      return fault("after_reply: a message after the reply was taken");
    passed("a send after the reply fails");
    step.reply->answer(platform::reply_text(Value()));
  }

  void hold(Step& step) {
    if (!step.channel) return fault("hold: the call brought no channel");
    // Kept before the send: the reloaded page's call may come on another
    // pool thread as soon as the page has taken the message.
    auto reply = std::make_shared<platform::ReplyHandle>(std::move(*step.reply));
    keep([&] {
      held_ = step.channel;
      held_reply_ = reply;
    });
    // The page reloads on this message: the call stays unanswered.
    if (!step.channel->send(message_text(Value{{"reload", true}}))) return fault("hold: the page refused the message");
  }

  void reloaded(Step& step) {
    auto held = kept(held_);
    if (!held) return fault("reloaded: no call was held");
    if (held->send(message_text(Value{{"late", true}})))
      return fault("reloaded: the new page took the old call's message");
    if (!step.channel || !step.channel->send(message_text(Value{{"own", true}})))
      return fault("reloaded: the new page refused its own call's message");
    passed("a send after the page reloaded fails, beside a channel of the same number");
    // An answer to the page that has gone must harm nothing.
    kept(held_reply_)->answer(platform::reply_text(Value()));
    step.reply->answer(platform::reply_text(Value()));
    {
      std::lock_guard lock(mutex_);
      passed_ = !failed_;
    }
    window_.quit();
  }

  template <class Change>
  void keep(Change change) {
    std::lock_guard lock(mutex_);
    change();
  }

  template <class Kept>
  Kept kept(const Kept& member) {
    std::lock_guard lock(mutex_);
    return member;
  }

  void passed(std::string_view step) {
    std::printf("ok: %.*s\n", static_cast<int>(step.size()), step.data());
    std::fflush(stdout);
  }

  void fault(const std::string& text) {
    std::fprintf(stderr, "FAIL: %s\n", text.c_str());
    {
      std::lock_guard lock(mutex_);
      failed_ = true;
    }
    window_.quit();
  }

  DesktopWindow& window_;
  platform::TaskPool& pool_;
  std::mutex mutex_;
  std::shared_ptr<platform::CallChannel> streamed_;
  std::shared_ptr<platform::CallChannel> held_;
  std::shared_ptr<platform::ReplyHandle> held_reply_;
  bool failed_ = false;
  bool passed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_channel_probe <folder of the probe page>\n");
    return 2;
  }
  platform::block_stop_signals();
  platform::window::WindowConfig config;
  config.title = "window channel probe";
  config.width = 480;
  config.height = 600;
  config.files = probe_files(argv[1]);
  config.content_policy = app::webui::content_security_policy(platform::window::page_origin);
  auto window = DesktopWindow::create(std::move(config));
  if (!window) {
    std::fprintf(stderr, "FAIL: %s\n", window.error().message.c_str());
    return 1;
  }
  platform::TaskPool pool(2, "probe-task");
  Probe probe(**window, pool);
  (*window)->serve([&probe](platform::Call& call) { return probe.invoke(call); });
  if (!(*window)->show()) return 1;
  (void)(*window)->run();
  pool.stop();
  return probe.verdict();
}
