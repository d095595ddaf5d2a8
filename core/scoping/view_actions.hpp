#pragma once
// The view actions (`view/...`): selecting the shown profile and project,
// creating and deleting them, opening and saving song variants, and carrying
// the personal side to another device as a personal package.
//
// Every changing action follows the update rule and answers the state view
// of the saved document, which the caller's `state_view` builds.

#include <cstdint>
#include <functional>
#include <string_view>

#include "core/json/reader.hpp"
#include "core/json/value.hpp"
#include "core/library/save.hpp"
#include "core/result.hpp"

namespace core::scoping {

inline constexpr std::string_view personal_package_format = "divadi-personal-1";

using StateView = std::function<json::Value(const library::Data& document)>;

// What the actions need from outside core: the wall clock for commits and
// the builder of the state view.
struct ViewInputs {
  std::uint64_t wall_clock_ms = 0;
  StateView state_view;
};

// Runs the action at `path` (compared whole) on the live document; `notes`
// are the annotations of the body's text, or null. Any other path answers
// "Onbekende weergaveactie".
[[nodiscard]] Result<json::Value> run_view_action(library::LibraryState& state, std::string_view path, json::Value body,
                                                  const json::Annotations* notes, const ViewInputs& inputs);

}  // namespace core::scoping
