/*
 * Checks a diagnosis, posts it once and turns the outcome into a JSON value or one message. The
 * refusals come before the POST, so a foreign document or an unlinked device sends nothing.
 */
#include "app/support/upload.hpp"

#include "app/support/messages.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "network/diagnostics/snapshot.hpp"

namespace app::support {
namespace {

using core::json::Value;

core::Result<Value> answer_value(const UploadAnswer& answer) {
  using Outcome = UploadAnswer::Outcome;
  if (answer.outcome == Outcome::no_client) return core::fail(messages::upload_client_failed);
  if (answer.outcome == Outcome::no_answer) return core::fail(messages::upload_unconfirmed);
  // Judged before `unread`, so a 500 with an unreadable body is still reported as HTTP 500.
  if (answer.status < 200 || answer.status > 299)
    return core::fail("Diagnose niet opgeslagen (HTTP " + std::to_string(answer.status) + "). Niets herhaald.");
  if (answer.outcome == Outcome::unread) return core::fail(messages::upload_outcome_unconfirmed);
  // A body of 65,536 bytes passes and one of 65,537 is refused, which is why the sender keeps one
  // byte beyond the limit.
  if (answer.body.size() > upload_answer_limit) return core::fail(messages::upload_answer_too_large);
  const auto value = core::json::read(answer.body, upload_answer_limit);
  if (!value.ok()) return core::fail(messages::upload_outcome_unrecognised);
  return *value;
}

}  // namespace

core::Result<Value> upload_diagnosis(AppContext& context, const Value& diagnosis, const AskSibling& ask,
                                     const UploadServices& services) {
  CORE_TRY(Value document, network::diagnostics::snapshot_document(diagnosis));
  CORE_TRY(const std::string member, current_member(context.data_folder));
  const auto* owner = core::json::text_member(document, "member");
  if (owner == nullptr || *owner != member) return core::fail(messages::other_user);
  // Works on the rebuilt document, so the caller's `diagnosis` keeps its band block.
  if (!is_administrator(ask)) document.erase("band");
  const auto token = services.token();
  if (!token) return core::fail(messages::sign_in_first);
  return answer_value(services.post(*token, core::json::canonical_text(Value{{"diagnosis", std::move(document)}})));
}

}  // namespace app::support
