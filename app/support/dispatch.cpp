/*
 * Takes one support request from its raw JSON to a single answer. `dispatch` refuses in a fixed
 * order: no context, no suite profile, then a malformed request, so a device without a name hears
 * that before any complaint about its fields. `run` relies on the `op` that `check_shape` has
 * approved and hands the work to the report builder, the uploader or the peer service. No state is
 * kept here between requests.
 */
#include "app/support/dispatch.hpp"

#include <algorithm>
#include <array>

#include "app/messages.hpp"
#include "app/support/diagnostics_report.hpp"
#include "app/support/messages.hpp"
#include "app/support/upload.hpp"

namespace app::support {
namespace {

using core::json::Value;

// The list is shared by all operations: a `device` beside "pending" passes the check and is
// ignored.
constexpr std::array<std::string_view, 4> fields{"op", "send", "device", "request_id"};
// "answer" has no branch of its own in `run` but is what remains after the others. A name added
// here without a branch there would be handled as an answer.
constexpr std::array<std::string_view, 6> operations{"diagnose", "send",          "pending",
                                                     "remote",   "remote_status", "answer"};

core::Result<std::string> required_text(const Value& input, std::string_view name, std::string_view message) {
  const auto* text = core::json::text_member(input, name);
  if (text == nullptr) return core::fail(message);
  return *text;
}

// The members are checked before `op`, so a request with both an unknown member and an unknown
// action is told about the member.
core::Result<void> check_shape(const Value& input) {
  if (!input.is_object()) return core::fail(messages::invalid_request);
  for (const auto& [name, value] : input.items())
    if (std::find(fields.begin(), fields.end(), name) == fields.end()) return core::fail(messages::unknown_field);
  const auto* op = core::json::text_member(input, "op");
  if (op == nullptr || std::find(operations.begin(), operations.end(), *op) == operations.end())
    return core::fail(messages::unknown_action);
  return core::ok();
}

// Consent: a diagnosis leaves only with `send` true, and then only this
// device's own document, never the band block.
core::Result<Value> answer(AppContext& context, const Value& input, const AskSibling& ask) {
  CORE_TRY(const std::string id, required_text(input, "request_id", messages::request_missing));
  // Consent has to be a real boolean: a missing `send`, the text "true" or the number 1 is refused
  // instead of being read as a yes or a no.
  const auto send = input.find("send");
  if (send == input.end() || !send->is_boolean()) return core::fail(messages::choose_send);
  // Stays empty when the user declines; the peer service is still called, so a refusal is passed
  // on as well.
  std::optional<Value> diagnosis;
  if (send->get<bool>()) {
    CORE_TRY(Value document, diagnostics_report(context, false, ask));
    diagnosis = std::move(document);
  }
  return context.peer->answer_diagnosis_request(id, std::move(diagnosis));
}

core::Result<Value> run(AppContext& context, const std::string& member, const Value& input, const AskSibling& ask,
                        const UploadServices* upload) {
  // Needs `check_shape` first: indexing a const object does not add a missing member, and
  // `get_ref` demands a string.
  const std::string& op = input["op"].get_ref<const std::string&>();
  if (op == "diagnose") return diagnostics_report(context, true, ask);
  if (op == "send") {
    CORE_TRY(const Value document, diagnostics_report(context, true, ask));
    return upload_diagnosis(context, document, ask, upload ? *upload : service_upload(context));
  }
  if (op == "pending") return context.peer->list_pending_requests();
  if (op == "remote") {
    CORE_TRY(const std::string device, required_text(input, "device", messages::device_missing));
    return context.peer->request_diagnosis(device, member, is_administrator(ask));
  }
  if (op == "remote_status") {
    // Asked before `request_id` is read, unlike "remote", where a missing `device` is refused
    // before the mixer app is asked.
    const bool administrator = is_administrator(ask);
    CORE_TRY(const std::string id, required_text(input, "request_id", messages::request_missing));
    return context.peer->remote_status(member, administrator, id);
  }
  return answer(context, input, ask);
}

}  // namespace

core::Result<Value> dispatch(AppContext* context, const Value& input, const AskSibling& ask,
                             const UploadServices* upload) {
  if (!context) return core::fail(messages::not_ready);
  CORE_TRY(const std::string member, current_member(context->data_folder));
  CORE_CHECK(check_shape(input));
  return run(*context, member, input, ask, upload);
}

}  // namespace app::support
