#pragma once
// The variant of one song in one view: opening it (`view/layer`) and saving
// or removing it (`view/layer/save`).

#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "core/library/save.hpp"
#include "core/result.hpp"
#include "core/scoping/view_actions.hpp"

namespace core::scoping {

// The layer view: the variant's id, the request's context and kind, the
// song id, the owner's name, the variant item's heads, its stored fields and
// the song it lies on.
[[nodiscard]] Result<json::Value> open_layer(const library::Data& document, const json::Value& body,
                                             const json::Annotations* notes);

// Commits the request's fields as the variant (empty fields remove it) and
// saves.
[[nodiscard]] Result<json::Value> save_layer(library::LibraryState& state, const json::Value& body,
                                             const json::Annotations* notes, const ViewInputs& inputs);

}  // namespace core::scoping
