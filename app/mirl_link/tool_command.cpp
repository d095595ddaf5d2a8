/*
 * Routes one tool request either to the callback inside this process or over the local link to the
 * mixer app. mirl_tool checks the body and fixes the current activity epoch in the job;
 * forward_tool_call compares against that epoch before it starts and again after waiting for the
 * other app.
 */
#include "app/mirl_link/tool_command.hpp"

#include <thread>

#include "app/mirl_link/messages.hpp"
#include "mirl/local/client.hpp"
#include "mirl/local/server.hpp"
#include "mirl/local/tool_request.hpp"
#include "network/companion/ensure.hpp"
#include "network/local_link/readiness.hpp"
#include "network/wire/labels.hpp"

namespace app::mirl_link {
namespace {

using core::fail;
using core::json::Value;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds readiness_wait{3};
constexpr std::chrono::milliseconds retry_pause{80};

// The epoch also catches a pause that began and ended in between, when is_suspended is false
// again.
bool paused_since(const ToolCallJob& job) {
  return job.activity->is_suspended() || job.activity->epoch() != job.accepted_epoch;
}

// Reads the link settings anew on each try, so settings that appear during the wait are picked up;
// a failed read counts as not ready yet, not as an error.
bool answers_ready() {
  const auto endpoint = mirl::local::read_link_settings();
  return endpoint && network::local_link::answers_ping(*endpoint, network::wire::labels::assistant_tools);
}

core::Result<Value> ask_companion(const ToolCallJob& job) {
  CORE_TRY(const auto endpoint, mirl::local::read_link_settings());
  return mirl::local::tool_link_session(endpoint, std::string(mirl::local::own_actor_prefix) + job.run_tag, job.body);
}

}  // namespace

core::Result<Value> mirl_tool(const MirlLinkRuntime& runtime, const std::shared_ptr<AppActivity>& activity,
                              const std::string& target, const Value& body) {
  CORE_CHECK(mirl::local::check_tool_request(body));
  return forward_tool_call(ToolCallJob{target, runtime.tag, body, activity, runtime.callback, activity->epoch()});
}

core::Result<Value> forward_tool_call(const ToolCallJob& job) {
  if (paused_since(job)) return fail(messages::app_paused);
  if (job.target == "setlist")
    return (*job.callback)(std::string(mirl::local::own_actor_prefix) + job.run_tag, job.body);
  if (job.target != "mixlane") return fail(messages::unknown_app);
  // An execution skips the start and the wait, so a missing link file comes back as an error here
  // instead of starting the app.
  if (const auto* op = core::json::text_member(job.body, "op"); op != nullptr && *op == "execute")
    return ask_companion(job);
  CORE_CHECK(network::companion::ensure_app_running(network::companion::CompanionApp::mixlane));
  CORE_CHECK(wait_until_companion_ready(Clock::now() + readiness_wait));
  // Seconds may have passed since the first check, so a request overtaken by a pause must be
  // stopped here before it is sent.
  if (paused_since(job)) return fail(messages::expired_while_starting);
  return ask_companion(job);
}

// The deadline is tested only after a failed ping, so the last try can fall past it: with 3 s
// allowed, a failure at 2.95 s still sleeps 80 ms and pings once more at about 3.03 s.
core::Result<void> wait_until_companion_ready(Clock::time_point deadline) {
  while (!answers_ready()) {
    if (Clock::now() >= deadline) return fail(messages::companion_not_ready);
    std::this_thread::sleep_for(retry_pause);
  }
  return core::ok();
}

}  // namespace app::mirl_link
