/*
 * Sanitizes each part of a diagnosis on its own first, and only then measures the assembled
 * document. The size check works on the canonical text of the whole document, so it also counts
 * the band block and the fixed members. Shortening touches the log lines alone: each pass of the
 * loop takes one line from every app that has any.
 */
#include "network/diagnostics/document.hpp"

#include <algorithm>

#include "core/json/canonical.hpp"
#include "network/diagnostics/app_report.hpp"
#include "network/diagnostics/messages.hpp"
#include "network/diagnostics/snapshot.hpp"
#include "network/suite/members.hpp"

namespace network::diagnostics {
namespace {

using core::json::Value;

constexpr std::size_t app_limit = 3;

// One pass: the oldest line of every app that has any; false when none had.
bool drop_oldest_lines(Value& apps) {
  // With 3, 0 and 1 lines, the passes leave 2, 0, 0, then 1, 0, 0, then none; the fourth returns
  // false, which ends the caller's loop.
  bool dropped = false;
  for (Value& app : apps) {
    Value& logs = app["logs"];
    if (logs.empty()) continue;
    logs.erase(logs.begin());
    dropped = true;
  }
  return dropped;
}

}  // namespace

core::Result<Value> build_diagnosis(std::string_view member, const Value& apps, const std::optional<Value>& band,
                                    std::uint64_t generated_at) {
  const bool known =
      std::find(suite::member_names.begin(), suite::member_names.end(), member) != suite::member_names.end();
  Value reports = Value::array();
  // Anything but an array gives a document with an empty `apps`, not a failure.
  if (apps.is_array()) {
    for (std::size_t i = 0; i < apps.size() && i < app_limit; ++i) {
      CORE_TRY(auto report, sanitize_app_report(apps[i]));
      reports.push_back(std::move(report));
    }
  }
  Value document{{"protocol", diagnosis_protocol},
                 {"member", known ? std::string(member) : std::string()},
                 {"generated_at", generated_at},
                 {"apps", std::move(reports)}};
  if (band) document["band"] = sanitize_band_status(*band);
  while (core::json::canonical_text(document).size() > diagnosis_limit) {
    if (!drop_oldest_lines(document["apps"])) return core::fail(messages::too_large);
  }
  return document;
}

}  // namespace network::diagnostics
