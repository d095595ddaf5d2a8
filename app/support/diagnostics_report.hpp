#pragma once
// This device's diagnosis: its own app report, the sibling apps' answers
// (or a placeholder for each that cannot be asked) and, for an
// administrator, the band block. Everything goes through the document
// builder, which keeps only the fixed members and redacts every free text,
// so no key, grant or token of the data folder can leave in it.

#include "app/context.hpp"
#include "app/support/siblings.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"

namespace app::support {

// This app's own report: version, assistant state and the current errors
// of the peer service and the cloud link as its log lines.
[[nodiscard]] core::Result<core::json::Value> collect_diagnostics(AppContext& context);

// The document for the member of this device's suite profile. With `band`
// set, and only when the mixer app reports an administrator both when asked
// first and in its own entry, it holds the band support report with this
// device's role and the count of band devices online.
[[nodiscard]] core::Result<core::json::Value> diagnostics_report(AppContext& context, bool band, const AskSibling& ask);

}  // namespace app::support
