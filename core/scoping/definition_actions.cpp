/*
 * Saves or deletes one profile or project. Both paths check the request, the active context and
 * the id before they build the item key, and both end in one `commit_and_save` call, where an
 * empty value stands for a deletion. The request's kind decides which store, key prefix and
 * selection are used.
 */
#include "core/scoping/definition_actions.hpp"

#include <string>

#include "core/scopes/layer_check.hpp"
#include "core/scopes/messages.hpp"
#include "core/scoping/messages.hpp"
#include "core/scoping/view_requests.hpp"
#include "core/scoping/view_steps.hpp"
#include "core/text/uuid.hpp"

namespace core::scoping {
namespace {

// The value a save stores: the definition's object, or the name's message.
Result<json::Value> saved_value(const DefinitionRequest& request) {
  if (!request.name) return fail(messages::name_missing);
  const scopes::Definition definition{request.id, *request.name};
  if (!scopes::validate_definition(definition)) return fail(scopes::messages::scope_name_invalid);
  return scopes::definition_to_value(definition);
}

// A deletion needs one current version that holds a value.
Result<void> check_deletable(const sync::Store& store, const std::string& key) {
  // The order of the tests matters: `*heads.begin()` may only be read once there is exactly one
  // head. A head without a value is an item that is already deleted, so deleting twice is refused.
  const auto heads = sync::item_heads(store.revisions(), key);
  if (heads.size() != 1 || store.revisions().find(key)->second.find(*heads.begin())->second.value() == nullptr)
    return fail(messages::scope_missing_or_conflict);
  return ok();
}

}  // namespace

Result<json::Value> save_definition(library::LibraryState& state, const json::Value& body,
                                    const json::Annotations* notes, const ViewInputs& inputs, bool remove) {
  const auto request = definition_request(body, notes);
  if (!request) return fail(messages::scope_choice_invalid);
  CORE_CHECK(check_active_context(state.document, request->context));
  CORE_TRY(const Side side, side_of(request->kind));
  if (!text::is_uuid_text(request->id)) return fail(messages::scope_identity_invalid);
  const std::string key = std::string(side.keys.definition_prefix) + request->id;
  std::optional<json::Value> value;
  if (remove) {
    CORE_CHECK(check_deletable(side_store(state.document, side), key));
  } else {
    // A save doesn't look for an existing item, so the same path creates and renames.
    CORE_TRY(value, saved_value(*request));
  }
  return commit_and_save(state, side, key, std::move(value), request->heads, inputs, [&](library::Data& copy) {
    // Without this reset the context would keep pointing at a deleted item, and
    // `selected_definition` would then refuse it. Deleting an item that isn't selected leaves the
    // selection alone.
    auto& selected = side_selection(copy.scopes.context, side);
    if (remove && selected == request->id) selected.reset();
  });
}

}  // namespace core::scoping
