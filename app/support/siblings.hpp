#pragma once
// What the support code asks the sibling apps on this computer, and who the
// user of this device is.

#include <functional>
#include <string>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "network/companion/apps.hpp"

namespace app::support {

// A sibling app's raw diagnostics report, or why it could not be asked.
using AskSibling = std::function<core::Result<core::json::Value>(network::companion::CompanionApp)>;

// The question "diagnostics" over the companion link.
[[nodiscard]] AskSibling companion_diagnostics();

// True only when the mixer app answers and its report's `mirl` holds the
// `role` "beheer"; any failure or other value is false. Asks every time.
[[nodiscard]] bool is_administrator(const AskSibling& ask);
[[nodiscard]] bool mixer_report_says_administrator(const core::json::Value& report);

// The member name of the suite profile in `folder`, or "Kies eerst je naam"
// without a profile, or the loader's message.
[[nodiscard]] core::Result<std::string> current_member(const std::string& folder);

}  // namespace app::support
