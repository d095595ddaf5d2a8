#include "app/onboarding/onboarding_log.hpp"

#include "app/onboarding/messages.hpp"
#include "core/files/atomic_write.hpp"

namespace app::onboarding {

using core::json::Value;

// Every text of a value our reader made is valid UTF-8, so the replacement
// rule never changes one; it only keeps the writer from stopping the
// program on a text that is not.
std::string log_text(const Value& events) { return events.dump(2, ' ', false, Value::error_handler_t::replace); }

core::Result<Value> keep_log(const std::string& folder, Value reply) {
  // Checked first: a reply of another shape must not replace a good log.
  if (!reply.is_object() && !reply.is_null()) return core::fail(messages::reply_not_object);
  const Value events = reply.is_object() && reply.contains("events") ? reply["events"] : Value(nullptr);
  std::string text = log_text(events);
  const std::string path = folder + "/" + log_file_name;
  if (!core::files::replace_file(path, core::files::temporary_path(path), text))
    return core::fail(messages::log_not_saved);
  reply["text"] = std::move(text);
  return reply;
}

}  // namespace app::onboarding
