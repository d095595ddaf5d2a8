/*
 * Connects the companion's handlers to an app that may not have started yet or may already be
 * closing. The slot is the shared state: the context and the window callback are put into it, and
 * the handlers look them up at the time of the call. The slot holds the context weakly, so a
 * handler keeps it alive only while it runs. Waking and opening mark activity first; a question
 * does not.
 */
#include "app/companion/companion_link.hpp"

#include <string>

#include "app/context.hpp"
#include "app/messages.hpp"
#include "app/support/diagnostics_report.hpp"
#include "app/support/dispatch.hpp"
#include "app/support/upload.hpp"

namespace app {
namespace {

using network::companion::CompanionQuery;

core::Result<core::json::Value> answer_question(const CompanionSlot& slot, const CompanionQuery& query) {
  const auto context = slot.context();
  if (!context) return core::fail(message::setlist_still_starting);
  if (std::holds_alternative<network::companion::RecorderMacStatus>(query) ||
      std::holds_alternative<network::companion::RecorderMacFind>(query))
    return core::fail(message::unknown_reading);
  if (std::holds_alternative<network::companion::Diagnostics>(query)) return support::collect_diagnostics(*context);
  if (const auto* support = std::get_if<network::companion::Support>(&query))
    return support::dispatch(context.get(), support->input);
  // The kinds handled above have returned by now. std::get throws on anything but an upload, so a
  // new query kind needs its own branch before this line.
  const auto& upload = std::get<network::companion::DiagnosticUpload>(query);
  return support::upload_diagnosis(*context, upload.diagnosis, support::companion_diagnostics(),
                                   support::service_upload(*context));
}

// The stamp that marks use now and ends a sleep; an app that still sleeps
// afterwards (its record refused the mark) is on its way out.
core::Result<void> stamp_activity(const CompanionSlot& slot, std::string_view before_start) {
  const auto context = slot.context();
  // Having no context means two things: after a publish the app is going away, before it the app
  // has not come up yet. The published flag tells them apart.
  if (!context) return core::fail(std::string(slot.published() ? message::app_closing : before_start));
  (void)context->activity->touch_activity();
  if (context->activity->is_suspended()) return core::fail(message::app_closing);
  return core::ok();
}

}  // namespace

void CompanionSlot::publish(const std::shared_ptr<AppContext>& context) {
  const std::lock_guard lock(mutex_);
  context_ = context;
  published_ = true;
}

bool CompanionSlot::published() const {
  const std::lock_guard lock(mutex_);
  return published_;
}

void CompanionSlot::set_window(BringForward bring_forward) {
  const std::lock_guard lock(mutex_);
  bring_forward_ = std::move(bring_forward);
  windowed_ = true;
}

std::shared_ptr<AppContext> CompanionSlot::context() const {
  const std::lock_guard lock(mutex_);
  return context_.lock();
}

CompanionSlot::BringForward CompanionSlot::window() const {
  const std::lock_guard lock(mutex_);
  // Returned as a copy, so the callback runs outside the mutex and may itself use the slot.
  return bring_forward_;
}

bool CompanionSlot::windowed() const {
  const std::lock_guard lock(mutex_);
  return windowed_;
}

network::companion::Handlers companion_handlers(std::shared_ptr<CompanionSlot> slot) {
  network::companion::Handlers handlers;
  handlers.query = [slot](CompanionQuery query) { return answer_question(*slot, query); };
  handlers.wake = [slot] { return stamp_activity(*slot, message::setlist_still_starting); };
  handlers.open = [slot]() -> core::Result<void> {
    CORE_CHECK(stamp_activity(*slot, message::window_still_starting));
    const auto bring_forward = slot->window();
    if (bring_forward) return bring_forward();
    // An empty callback has two meanings. With a window announced it is an error, as the window is
    // not ready; without one, the activity stamp alone counts as success.
    if (slot->windowed()) return core::fail(message::window_not_ready);
    return core::ok();
  };
  return handlers;
}

}  // namespace app
