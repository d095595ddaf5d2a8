#pragma once
// Creating, renaming and deleting a profile or project
// (`view/definition/save`, `view/definition/delete`).

#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "core/library/save.hpp"
#include "core/result.hpp"
#include "core/scoping/view_actions.hpp"

namespace core::scoping {

// Commits the definition named in `body` (or, with `remove`, its deletion,
// which also clears it from the context when it is selected) and saves.
[[nodiscard]] Result<json::Value> save_definition(library::LibraryState& state, const json::Value& body,
                                                  const json::Annotations* notes, const ViewInputs& inputs,
                                                  bool remove);

}  // namespace core::scoping
