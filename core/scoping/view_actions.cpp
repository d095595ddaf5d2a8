/*
 * Dispatches the view actions by path and carries out selection and the personal package itself,
 * leaving definitions and variants to their own files. Requests are read and checked against the
 * live document first; changes are then made on the copy that `update_library` passes in. The
 * state view is built afterwards, from the document in `state`.
 */
#include "core/scoping/view_actions.hpp"

#include "core/scopes/messages.hpp"
#include "core/scoping/definition_actions.hpp"
#include "core/scoping/layer_actions.hpp"
#include "core/scopes/scope_check.hpp"
#include "core/scoping/messages.hpp"
#include "core/scoping/view.hpp"
#include "core/scoping/view_requests.hpp"
#include "core/scoping/view_steps.hpp"
#include "core/sync/merge.hpp"
#include "core/sync/package.hpp"
#include "core/text/uuid.hpp"

namespace core::scoping {
namespace {

// No id is a valid choice: it shows the song without that layer.
bool selectable(const std::optional<std::string>& id) { return !id || text::is_uuid_text(*id); }

Result<json::Value> select_view(library::LibraryState& state, const json::Value& body, const json::Annotations* notes,
                                const ViewInputs& inputs) {
  const auto request = settings_request(body, notes);
  if (!request) return fail(messages::view_choice_invalid);
  CORE_CHECK(check_active_context(state.document, request->expected));
  const scopes::Context& chosen = request->context;
  if (!selectable(chosen.user) || !selectable(chosen.project)) return fail(scopes::messages::view_profile_invalid);
  // The definitions themselves aren't used. These calls only make sure that each chosen id leads
  // to one readable item, because a context without that would make later song views fail.
  CORE_CHECK(selected_definition(state.document.scopes.store, user_word, chosen.user));
  CORE_CHECK(selected_definition(state.document.store, project_definition_word, chosen.project));
  CORE_CHECK(library::update_library(state, [&](library::Data& copy) -> Result<void> {
    // Replaces both ids together, so an id left out of the request's context clears that
    // selection.
    copy.scopes.context = chosen;
    return ok();
  }));
  return inputs.state_view(state.document);
}

json::Value export_personal(const library::Data& document) {
  // Only the scope store goes into the package. The selected profile and project stay behind, as
  // do projects and their variants, which live in the library store.
  return json::Value{{"format", personal_package_format}, {"store", sync::export_package(document.scopes.store)}};
}

Result<json::Value> import_personal(library::LibraryState& state, json::Value body, const json::Annotations* notes,
                                    const ViewInputs& inputs) {
  auto package = personal_package(std::move(body), notes);
  if (!package) return fail(messages::personal_package_invalid);
  if (package->format != personal_package_format) return fail(messages::use_personal_package);
  // The empty context always passes its part of the check, so this judges the package's store
  // alone. It runs before the update, so a bad package is refused without starting one.
  CORE_CHECK(scopes::validate_scopes(scopes::Local{scopes::Context{}, package->store}));
  CORE_CHECK(library::update_library(state, [&](library::Data& copy) -> Result<void> {
    CORE_CHECK(sync::check_same_library(copy.scopes.store, package->store));
    CORE_CHECK(sync::merge_store(copy.scopes.store));
    return scopes::validate_scopes(copy.scopes);
  }));
  return inputs.state_view(state.document);
}

}  // namespace

Result<json::Value> run_view_action(library::LibraryState& state, std::string_view path, json::Value body,
                                    const json::Annotations* notes, const ViewInputs& inputs) {
  // Paths are compared whole, so "view/layer" doesn't catch "view/layer/save" and the order of
  // these tests is free.
  if (path == "view/settings") return select_view(state, body, notes, inputs);
  if (path == "view/definition/save") return save_definition(state, body, notes, inputs, false);
  if (path == "view/definition/delete") return save_definition(state, body, notes, inputs, true);
  // Opening gets only the document, as const, and so can't save anything.
  if (path == "view/layer") return open_layer(state.document, body, notes);
  if (path == "view/layer/save") return save_layer(state, body, notes, inputs);
  if (path == "view/personal/export") return export_personal(state.document);
  if (path == "view/personal/import") return import_personal(state, std::move(body), notes, inputs);
  return fail(messages::unknown_view_action);
}

}  // namespace core::scoping
