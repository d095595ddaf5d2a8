/*
 * Translates status questions between the CompanionQuery variant and JSON, and decides which app
 * may be asked which one. parse_query is more lenient than query_to_value, so a parsed question
 * need not have come in canonical form; a caller that wants the exact form must convert it back
 * and compare. Parsing does not judge the payload: that is left to query_allowed.
 */
#include "network/companion/query.hpp"

#include <array>
#include <string_view>

#include "core/json/canonical.hpp"
#include "network/diagnostics/snapshot.hpp"

namespace network::companion {
namespace {

using core::json::Value;

constexpr std::size_t support_input_limit = 4'096;
constexpr std::array<std::string_view, 5> support_operations{"answer", "remote", "pending", "diagnose",
                                                             "remote_status"};

bool support_input_allowed(const Value& input) {
  // The length is measured on the canonical text, not on the text as received, so whitespace
  // between tokens does not count. Exactly 4096 bytes still pass.
  if (core::json::canonical_text(input).size() > support_input_limit) return false;
  if (!input.is_object()) return false;
  const auto op = input.find("op");
  // The type test keeps `get_ref` below from being asked for a string that is not there.
  if (op == input.end() || !op->is_string()) return false;
  const auto& name = op->get_ref<const std::string&>();
  for (const auto known : support_operations) {
    if (name == known) return true;
  }
  return false;
}

// The payload member `name` of an object that must hold it.
std::optional<Value> payload(const Value& value, const char* name) {
  if (!value.is_object()) return std::nullopt;
  const auto member = value.find(name);
  if (member == value.end()) return std::nullopt;
  return *member;
}

}  // namespace

Value query_to_value(const CompanionQuery& query) {
  // One overload for each alternative: `std::visit` does not compile when a newly added question
  // has no overload here.
  struct Writer {
    Value operator()(const RecorderMacStatus&) const { return "recorder_mac_status"; }
    Value operator()(const RecorderMacFind&) const { return "recorder_mac_find"; }
    Value operator()(const Diagnostics&) const { return "diagnostics"; }
    Value operator()(const DiagnosticUpload& q) const {
      return Value{{"diagnostic_upload", Value{{"diagnosis", q.diagnosis}}}};
    }
    Value operator()(const Support& q) const { return Value{{"support", Value{{"input", q.input}}}}; }
  };
  return std::visit(Writer{}, query);
}

std::optional<CompanionQuery> parse_query(const Value& value) {
  if (value.is_string()) {
    const auto& name = value.get_ref<const std::string&>();
    if (name == "recorder_mac_status") return RecorderMacStatus{};
    if (name == "recorder_mac_find") return RecorderMacFind{};
    if (name == "diagnostics") return Diagnostics{};
    // The two questions with a payload end here when sent as a bare string, since their payload
    // would be missing.
    return std::nullopt;
  }
  if (!value.is_object() || value.size() != 1) return std::nullopt;
  // `begin()` may be dereferenced because the size was just found to be 1.
  const auto& [name, inner] = *value.get_ref<const core::json::Object&>().begin();
  // For these three the inner value is ignored, so {"diagnostics":null} parses just like the
  // string "diagnostics".
  if (name == "recorder_mac_status") return RecorderMacStatus{};
  if (name == "recorder_mac_find") return RecorderMacFind{};
  if (name == "diagnostics") return Diagnostics{};
  if (name == "diagnostic_upload") {
    auto diagnosis = payload(inner, "diagnosis");
    // Without its payload the question falls through to the final none, as no later name matches.
    if (diagnosis) return DiagnosticUpload{std::move(*diagnosis)};
  }
  if (name == "support") {
    auto input = payload(inner, "input");
    if (input) return Support{std::move(*input)};
  }
  return std::nullopt;
}

bool query_allowed(CompanionApp app, const CompanionQuery& query) {
  struct Rule {
    CompanionApp app;
    bool operator()(const RecorderMacStatus&) const { return app == CompanionApp::recorder; }
    bool operator()(const RecorderMacFind&) const { return app == CompanionApp::recorder; }
    bool operator()(const Diagnostics&) const { return true; }
    bool operator()(const DiagnosticUpload& q) const {
      // The app is compared first, so the document check runs only for the setlist app.
      return app == CompanionApp::setlist && diagnostics::snapshot_document(q.diagnosis).ok();
    }
    bool operator()(const Support& q) const { return app == CompanionApp::setlist && support_input_allowed(q.input); }
  };
  return std::visit(Rule{app}, query);
}

}  // namespace network::companion
