#pragma once
// `CompanionQuery`: a status question from one app of the suite to another,
// its canonical JSON form and which app may be asked which question. Both
// the asking and the answering side use the same rule.

#include <optional>
#include <variant>

#include "core/json/value.hpp"
#include "network/companion/apps.hpp"

namespace network::companion {

struct RecorderMacStatus {};
struct RecorderMacFind {};
struct Diagnostics {};
struct DiagnosticUpload {
  core::json::Value diagnosis;
};
struct Support {
  core::json::Value input;
};

using CompanionQuery = std::variant<RecorderMacStatus, RecorderMacFind, Diagnostics, DiagnosticUpload, Support>;

// The canonical form: a string for the three without payload, else
// {"diagnostic_upload":{"diagnosis":..}} or {"support":{"input":..}}.
[[nodiscard]] core::json::Value query_to_value(const CompanionQuery& query);

// A string names a question without payload; an object with exactly one
// member names the question, whose payload object must hold `diagnosis` or
// `input` (its other members are ignored). None for anything else.
[[nodiscard]] std::optional<CompanionQuery> parse_query(const core::json::Value& value);

// Whether `app` answers `query`; the diagnosis must pass the diagnostics
// document check and a support input must be a small object naming a known
// operation.
[[nodiscard]] bool query_allowed(CompanionApp app, const CompanionQuery& query);

}  // namespace network::companion
