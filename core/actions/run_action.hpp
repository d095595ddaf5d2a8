#pragma once
// The one entry point through which the band library is read and changed.
//
// The caller holds the library's lock for the whole call, re-dispatches
// included; nothing here takes a lock. A changing action leaves the live
// document either fully changed and saved or exactly as it was.

#include <string_view>

#include "core/live/action_call.hpp"

namespace core::actions {

// Runs the action at `path` (compared byte for byte) with `body`; `notes`
// are the annotations of the text the body was read from, so that readers
// can refuse members given twice. A path that no action has answers
// "Onbekende zezododaactie".
[[nodiscard]] live::ActionResult run_action(live::LiveLibrary& live, std::string_view path, json::Value body,
                                            live::ActionInputs& inputs, const json::Annotations* notes = nullptr);

}  // namespace core::actions

namespace core {
using actions::run_action;
}  // namespace core
