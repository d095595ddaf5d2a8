/*
 * Looks up a call's name in a fixed table and runs the function found there, either at once on the
 * calling thread or as a task on the pool. Both ways go through run_command, which wraps the
 * call's arguments and passes them with the app context to the command. Commands that take
 * arguments pull them by name first, so a bad one ends the command before its work starts. What
 * the subsystem returns is then turned into the reply that answers the call.
 */
#include "app/commands/command_table.hpp"

#include <array>
#include <string>
#include <string_view>

#include "app/app_updates/app_updates.hpp"
#include "app/app_updates/messages.hpp"
#include "app/commands/arguments.hpp"
#include "app/library/library_state.hpp"
#include "app/messages.hpp"
#include "app/mirl/messages.hpp"
#include "app/mirl/proxy.hpp"
#include "app/mirl/turn.hpp"
#include "app/mirl_link/messages.hpp"
#include "app/mirl_link/tool_command.hpp"
#include "app/onboarding/onboarding_api.hpp"
#include "app/show_api/show_api.hpp"
#include "app/support/dispatch.hpp"
#include "app/support/messages.hpp"
#include "network/diagnostics/log_store.hpp"
#include "platform/start_detached.hpp"

namespace app {
namespace {

using core::json::Value;
using platform::Reply;

Reply unavailable(std::string_view message) { return core::fail(std::string(message)); }

// A failed request's text also goes, redacted, to the diagnostics' log; the
// front end gets it unchanged.
Reply show_api_command(AppContext& context, const Arguments& args) {
  CORE_TRY(const auto path, args.text("path"));
  // The body is moved out of the call rather than copied, so nothing after this line may expect to
  // find it in `args`.
  auto reply = show_api(context, path, args.take_optional_value("body"));
  if (!reply.ok()) network::diagnostics::capture_log(reply.error().message);
  return reply;
}

// A task that failed with an exception answers the command's own text.
template <class Body>
Reply or_aborted(std::string_view message, Body&& body) {
  // Only exceptions are replaced by `message`. A failure that `body` returns as a result keeps its
  // own text, and the commands read their arguments before they enter this wrapper, so argument
  // errors keep theirs too.
  try {
    return body();
  } catch (...) {
    return core::fail(message);
  }
}

Reply value_reply(core::Result<Value> value) {
  CORE_TRY(const auto answer, std::move(value));
  return platform::reply_text(answer);
}

Reply mirl_api_command(AppContext& context, const Arguments& args) {
  CORE_TRY(auto method, args.text("method"));
  CORE_TRY(auto path, args.text("path"));
  auto body = args.optional_value("body");
  return or_aborted(mirl::messages::request_aborted, [&] {
    // The captured strings and body are moved from here, which works because the wrapper runs this
    // at most once.
    return value_reply(
        mirl::mirl_api(context.cloud, *context.activity, std::move(method), std::move(path), std::move(body)));
  });
}

// The turn's events go through the channel; the reply comes after them.
Reply mirl_turn_command(AppContext& context, const Arguments& args) {
  CORE_TRY(auto conversation, args.text("conversation"));
  CORE_TRY(auto body, args.value("body"));
  CORE_TRY(auto channel, args.channel("onEvent"));
  return or_aborted(mirl::messages::request_aborted, [&] {
    return value_reply(mirl::mirl_turn(context.cloud, *context.activity, std::move(conversation), std::move(body),
                                       std::move(channel)));
  });
}

Reply mirl_tool_command(AppContext& context, const Arguments& args) {
  CORE_TRY(const auto target, args.text("target"));
  CORE_TRY(const auto body, args.value("body"));
  return or_aborted(mirl_link::messages::tool_aborted, [&] {
    return value_reply(mirl_link::mirl_tool(context.mirl_link, context.activity, target, body));
  });
}

Reply support_api_command(AppContext& context, const Arguments& args) {
  CORE_TRY(const auto input, args.value("input"));
  return or_aborted(support::messages::report_aborted, [&] { return value_reply(support::dispatch(&context, input)); });
}

Reply onboarding_api_command(AppContext& context, const Arguments& args) {
  CORE_TRY(auto action, args.text("action"));
  CORE_TRY(auto body, args.value("body"));
  // The activity's epoch is taken while the call is put together, so the dispatcher gets the value
  // from before its work began.
  onboarding::OnboardingCall call{
      {context.data_folder, context.library, context.cloud, context.peer, context.bridge, context.onboarding.discovery},
      context.activity,
      context.onboarding.band_access,
      context.activity->epoch(),
      std::move(action),
      std::move(body)};
  return value_reply(onboarding::dispatch_onboarding(std::move(call)));
}

Reply app_update_check_command(AppContext&, const Arguments& args) {
  CORE_TRY(const bool force, args.boolean("force"));
  return or_aborted(app_updates::messages::check_aborted, [&] {
    return value_reply(app_updates::run_update_check(force, app_updates::system_update_services()));
  });
}

Reply app_update_download_command(AppContext&, const Arguments& args) {
  CORE_TRY(const auto confirmed_release, args.value("confirmedRelease"));
  CORE_TRY(const bool confirmed, args.boolean("confirmed"));
  return or_aborted(app_updates::messages::download_aborted, [&] {
    return value_reply(
        app_updates::update_download(confirmed_release, confirmed, app_updates::system_update_services()));
  });
}

Reply app_update_open_command(AppContext&, const Arguments&) {
  CORE_CHECK(app_updates::open_download_folder(app_updates::system_update_services()));
  return platform::reply_text(Value(nullptr));
}

Reply app_update_info_command(AppContext&, const Arguments&) {
  return platform::reply_text(app_updates::update_info());
}

Reply open_startpunt_command(AppContext&, const Arguments&) {
  if (!platform::open_in_browser(std::string(maker_site) + std::string(start_page_path)))
    return unavailable(message::browser_failed);
  return platform::reply_text(Value(nullptr));
}

Reply qa_report_command(AppContext&, const Arguments& args) {
  // The argument is read only for its error: a call without `result` gets the missing-argument
  // failure, one with it gets the inactive message.
  CORE_CHECK(args.value("result"));
  return unavailable(message::gui_test_inactive);
}

Reply qa_window_command(AppContext&, const Arguments& args) {
  CORE_CHECK(args.text("action"));
  return unavailable(message::gui_test_inactive);
}

// One row of the table. `run` is a plain function pointer, so a row carries no captured state and
// a command works from the context and arguments it is given.
struct Command {
  std::string_view name;
  bool in_table;  // answered before the table returns; else a task
  Reply (*run)(AppContext&, const Arguments&);
};

// The array size must go up with a new row. Too small does not compile; too large leaves a last
// row with an empty name and a null `run`, which a call with an empty name would match.
constexpr std::array<Command, 13> commands{{
    {"show_api", false, show_api_command},
    {"mirl_api", false, mirl_api_command},
    {"mirl_turn", false, mirl_turn_command},
    {"mirl_tool", false, mirl_tool_command},
    {"support_api", false, support_api_command},
    {"onboarding_api", false, onboarding_api_command},
    {"app_update_check", false, app_update_check_command},
    {"app_update_download", false, app_update_download_command},
    {"app_update_open", false, app_update_open_command},
    {"app_update_info", true, app_update_info_command},
    {"open_startpunt", true, open_startpunt_command},
    {"qa_report", true, qa_report_command},
    {"qa_window", true, qa_window_command},
}};

// The arguments hold a reference into `call`, so it must stay in place until the command returns.
// A call whose arguments are not an object fails here, before `run`.
Reply run_command(const Command& command, AppContext& context, platform::Call& call) {
  return platform::run_task([&]() -> Reply {
    CORE_TRY(const auto args, Arguments::of(call.command, call.args, call.channel));
    return command.run(context, args);
  });
}

}  // namespace

bool invoke_handler(const std::shared_ptr<AppContext>& context, platform::TaskPool& pool, platform::Call& call) {
  const Command* command = nullptr;
  for (const auto& candidate : commands) {
    if (candidate.name == call.command) command = &candidate;
  }
  // Checked before the call is moved, so an unknown name leaves it whole for the caller.
  if (command == nullptr) return false;

  if (command->in_table) {
    call.reply.answer(run_command(*command, *context, call));
    return true;
  }
  // The call moves into shared storage because the task can outlive this function. The task also
  // holds the context, which keeps it alive until the command is done, while `command` points into
  // the static table and needs no owner.
  auto task_call = std::make_shared<platform::Call>(std::move(call));
  // A pool that is stopping drops the task, and with it the call unanswered.
  (void)pool.post([context, command, task_call] {
    task_call->reply.answer(run_command(*command, *context, *task_call));
    // Done after the answer, so the front end does not wait for it.
    if (context->library) free_replaced(*context->library);
  });
  return true;
}

}  // namespace app
