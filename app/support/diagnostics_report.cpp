/*
 * Gathers a support report from this app and two sibling apps. The app's own entry is drawn from
 * the peer, cloud and gateway status and from captured log lines, and is sanitized as a whole; the
 * siblings are asked through the caller's function. The band block has to pass two tests, one
 * before it is built and one against the mixer app's entry. A sibling that does not answer becomes
 * an entry of its own, while an error from this app's own services fails the report.
 */
#include "app/support/diagnostics_report.hpp"

#include <chrono>

#include "app/app_updates/app_updates.hpp"
#include "app/messages.hpp"
#include "app/support/messages.hpp"
#include "network/diagnostics/app_report.hpp"
#include "network/diagnostics/document.hpp"
#include "network/gateway/status.hpp"
#include "network/diagnostics/log_store.hpp"
#include "network/diagnostics/redact.hpp"
#include "network/updates/check.hpp"

namespace app::support {
namespace {

using core::json::Value;
using network::companion::CompanionApp;

// Only a real JSON true counts: a missing member, 1 or "true" gives false.
bool flag(const Value& status, std::string_view name) {
  const auto it = status.find(name);
  return it != status.end() && it->is_boolean() && it->get<bool>();
}

// Publishing is tested first, so a status with both flags set gives "leader".
std::string_view show_role(const Value& status) {
  if (flag(status, "publish")) return "leader";
  return flag(status, "following_live") ? "follower" : "self";
}

// Entries that are not objects are skipped: [{"online": true}, {"online": false}, 7] gives 1.
std::uint64_t online_count(const Value& status) {
  std::uint64_t count = 0;
  const auto peers = status.find("peers");
  if (peers == status.end() || !peers->is_array()) return 0;
  for (const Value& peer : *peers)
    if (peer.is_object() && flag(peer, "online")) ++count;
  return count;
}

// A failed call is turned into an entry with "available" false, so the report still comes out when
// one app is closed. The error's own text is dropped in favour of a fixed message.
Value sibling_entry(const AskSibling& ask, CompanionApp app) {
  auto answer = ask(app);
  if (answer.ok()) return std::move(answer).value();
  return Value{{"app", network::companion::app_id(app)},
               {"available", false},
               {"logs", Value::array({messages::sibling_unreachable})}};
}

std::uint64_t unix_seconds() {
  using std::chrono::system_clock;
  const auto since = std::chrono::duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch());
  // A clock set before 1970 gives 0; the cast alone would turn a negative count into a huge
  // number.
  return since.count() < 0 ? 0 : static_cast<std::uint64_t>(since.count());
}

core::Result<std::optional<Value>> band_block(AppContext& context, const Value& status, bool band,
                                              const AskSibling& ask) {
  // An empty optional means no band block and is not an error. When the band was not asked for,
  // the administrator question is not put at all, as the test stops at its first half.
  if (!band || !is_administrator(ask)) return std::optional<Value>();
  CORE_TRY(Value block, context.peer->support_report());
  // Role and count come from the status the caller read and overwrite members of the same name in
  // the peer service's report.
  block["role"] = show_role(status);
  block["online_count"] = online_count(status);
  return std::optional<Value>(std::move(block));
}

// Gives a reference, either into the status or to one shared null, so the status must outlive its
// use.
const Value& member_or_null(const Value& status, std::string_view name) {
  static const Value none;
  const auto it = status.is_object() ? status.find(name) : status.end();
  return it == status.end() ? none : *it;
}

// The network block from the gateway status; wifi and direct internet are
// not known here.
Value network_block(const Value& gateway) {
  // Members that the gateway status lacks become null, so the block has the same six keys whether
  // or not a gateway runs.
  return Value{{"wifi", nullptr},
               {"direct_internet", nullptr},
               {"bridge_available", member_or_null(gateway, "available")},
               {"bridge_active", member_or_null(gateway, "mobile_tunnel_active")},
               {"requests_today", member_or_null(gateway, "requests_today")},
               {"bytes_today", member_or_null(gateway, "bytes_today")}};
}

// The captured lines of the app, oldest first, then the current errors.
Value log_lines(std::string_view app, const Value& errors) {
  Value logs = Value::array();
  for (std::string& line : network::diagnostics::captured_lines(app)) logs.push_back(std::move(line));
  for (std::string& line : network::diagnostics::redact_lines(errors)) logs.push_back(std::move(line));
  return logs;
}

}  // namespace

core::Result<Value> collect_diagnostics(AppContext& context) {
  CORE_TRY(const Value peer_status, context.peer->status_snapshot());
  CORE_TRY(const Value cloud_status, context.cloud->status());
  // The peer service's error comes before the cloud worker's; empty or missing ones are left out.
  Value errors = Value::array();
  for (const Value* status : {&peer_status, &cloud_status})
    if (const auto* error = core::json::text_member(*status, "error"); error != nullptr && !error->empty())
      errors.push_back(*error);
  const auto latest = network::updates::latest_cached_version(app_updates::update_platform, app_version);
  const Value raw{{"app", network::diagnostics::own_log_target},
                  {"version", std::string(app_version)},
                  {"latest_version", core::json::text_or_null(latest)},
                  {"platform", app_updates::update_platform},
                  {"available", true},
                  {"network", network_block(network::gateway::probe_status())},
                  {"mirl", {{"status", context.activity->is_suspended() ? "gepauzeerd" : "beschikbaar"}}},
                  {"logs", log_lines(network::diagnostics::own_log_target, errors)}};
  // The entry is put together raw and passes the sanitizer in one piece, so a member added above
  // goes through it too.
  return network::diagnostics::sanitize_app_report(raw);
}

core::Result<Value> diagnostics_report(AppContext& context, bool band, const AskSibling& ask) {
  // This snapshot serves the band block; collect_diagnostics takes its own, so the two can differ
  // if the peer state changes in between.
  CORE_TRY(const Value status, context.peer->status_snapshot());
  CORE_TRY(auto block, band_block(context, status, band, ask));
  CORE_TRY(Value own, collect_diagnostics(context));
  CORE_TRY(const std::string member, current_member(context.data_folder));
  // The order is fixed: this app at index 0, the mixer app at 1, the recorder at 2. The
  // administrator test below reads index 1, so an entry put in before it would make that test look
  // at the wrong app.
  Value apps = Value::array({std::move(own)});
  apps.push_back(sibling_entry(ask, CompanionApp::mixlane));
  apps.push_back(sibling_entry(ask, CompanionApp::recorder));
  // The band block stays only when the mixer app's own entry agrees.
  if (!mixer_report_says_administrator(apps[1])) block.reset();
  return network::diagnostics::build_diagnosis(member, apps, block, unix_seconds());
}

}  // namespace app::support
