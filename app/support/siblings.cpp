/*
 * Answers who uses this device: the name comes from the suite profile on disk, the administrator
 * role from the mixer app's live report. Neither is cached, so a changed profile or role counts
 * from the next call.
 */
#include "app/support/siblings.hpp"

#include "app/support/messages.hpp"
#include "network/companion/ask.hpp"
#include "network/suite/store.hpp"

namespace app::support {

AskSibling companion_diagnostics() {
  return [](network::companion::CompanionApp app) {
    return network::companion::query_app(app, network::companion::Diagnostics{});
  };
}

bool mixer_report_says_administrator(const core::json::Value& report) {
  // The role counts only inside `mirl`: {"mirl": {"role": "beheer"}} is accepted, {"role":
  // "beheer"} is not.
  const auto mirl = report.is_object() ? report.find("mirl") : report.end();
  if (!report.is_object() || mirl == report.end()) return false;
  const auto* role = core::json::text_member(*mirl, "role");
  return role != nullptr && *role == "beheer";
}

bool is_administrator(const AskSibling& ask) {
  const auto report = ask(network::companion::CompanionApp::mixlane);
  return report.ok() && mixer_report_says_administrator(*report);
}

core::Result<std::string> current_member(const std::string& folder) {
  CORE_TRY(const auto profile, network::load_suite_profile(folder));
  // Loading can succeed without finding a profile; a failed load has already returned its own
  // error above.
  if (!profile) return core::fail(messages::choose_name);
  return profile->member;
}

}  // namespace app::support
