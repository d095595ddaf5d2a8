/*
 * Lets a worker thread run a script in the page and wait for its verdict. A run queues a job on
 * the main loop, which starts the script there; WebKit's completion callback then fulfils the
 * job's promise and wakes the worker. The mutex guards the page count, the closed flag and the set
 * of waiting jobs, and closing fails whatever still waits.
 */
#include "platform/window/gtk/page_scripts.hpp"

#include <utility>

namespace platform::window {

struct PageScripts::Job {
  std::shared_ptr<PageScripts> scripts;
  std::string script;
  std::uint64_t page = 0;
  std::promise<bool> done;
  bool resolved = false;  // under the scripts' mutex
};

void PageScripts::page_changed() {
  std::lock_guard lock(mutex_);
  ++page_;
}

void PageScripts::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  for (const auto& job : waiting_) {
    // Marks the job as settled, so a callback arriving later does not set the promise twice, which
    // would throw.
    job->resolved = true;
    job->done.set_value(false);
  }
  waiting_.clear();
}

RunInPage PageScripts::runner() {
  std::uint64_t page = 0;
  {
    std::lock_guard lock(mutex_);
    page = page_;
  }
  // The page number is fixed here: a runner made at page 3 answers false once `page_changed` has
  // made it 4.
  return [self = shared_from_this(), page](const std::string& script) { return self->run(script, page); };
}

bool PageScripts::current(std::uint64_t page) {
  std::lock_guard lock(mutex_);
  return !closed_ && page == page_;
}

bool PageScripts::run(const std::string& script, std::uint64_t page) {
  auto job = std::make_shared<Job>();
  job->scripts = shared_from_this();
  job->script = script;
  job->page = page;
  auto done = job->done.get_future();
  {
    std::lock_guard lock(mutex_);
    // Check and insert share one lock; otherwise `close` could slip between them and leave a job
    // nobody resolves.
    if (closed_ || page != page_) return false;
    waiting_.insert(job);
  }
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, start_on_main, new std::shared_ptr<Job>(job),
                             [](gpointer data) { delete static_cast<std::shared_ptr<Job>*>(data); });
  return done.get();
}

gboolean PageScripts::start_on_main(gpointer data) {
  const auto& job = *static_cast<std::shared_ptr<Job>*>(data);
  auto& scripts = *job->scripts;
  // The page may have changed while the job was queued.
  if (!scripts.current(job->page)) {
    scripts.resolve(job, false);
    return G_SOURCE_REMOVE;
  }
  webkit_web_view_evaluate_javascript(scripts.view_, job->script.c_str(), -1, nullptr, nullptr, nullptr, on_finished,
                                      new std::shared_ptr<Job>(job));
  return G_SOURCE_REMOVE;
}

void PageScripts::on_finished(GObject* view, GAsyncResult* result, gpointer data) {
  const std::unique_ptr<std::shared_ptr<Job>> held(static_cast<std::shared_ptr<Job>*>(data));
  const auto& job = *held;
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
  const bool accepted = value != nullptr && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
  if (value != nullptr) g_object_unref(value);
  if (error != nullptr) g_error_free(error);
  // A script's true counts only if its page is still shown.
  job->scripts->resolve(job, accepted && job->scripts->current(job->page));
}

void PageScripts::resolve(const std::shared_ptr<Job>& job, bool value) {
  std::lock_guard lock(mutex_);
  if (job->resolved) return;
  job->resolved = true;
  job->done.set_value(value);
  waiting_.erase(job);
}

}  // namespace platform::window
