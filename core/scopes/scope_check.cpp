/*
 * Checks the selected ids, then the scope store as a whole, then its revisions one by one, and
 * stops at the first failure with that failure's message.
 */
#include "core/scopes/scope_check.hpp"

#include "core/scopes/layer_check.hpp"
#include "core/scopes/messages.hpp"
#include "core/scopes/records.hpp"
#include "core/sync/store_check.hpp"
#include "core/text/uuid.hpp"

namespace core::scopes {
namespace {

bool selectable(const std::optional<std::string>& id) { return !id || text::is_uuid_text(*id); }

}  // namespace

Result<void> validate_scopes(const Local& local) {
  if (!selectable(local.context.user) || !selectable(local.context.project))
    return fail(messages::view_profile_invalid);
  CORE_CHECK(sync::validate_store(local.store));
  if (local.store.library() != scope_store_library) return fail(messages::local_profile_library_invalid);
  // The loop covers superseded revisions as well as current ones. A deletion has no value to
  // check, so its key prefix alone decides whether it may be here.
  for (const auto& [key, revisions] : local.store.revisions())
    for (const auto& [id, revision] : revisions) {
      if (const json::Value* value = revision.value(); value != nullptr)
        CORE_CHECK(check_scope_item(key, *value, false));
      else if (!in_scope_store(key)) return fail(messages::unknown_personal_data);
    }
  return ok();
}

}  // namespace core::scopes
