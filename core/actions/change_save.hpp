#pragma once
// The end of a change whose reply is the state view: the change is made in a
// copy of the live document and saved, and the view is built while the file
// is written and flushed, which would otherwise come before it.

#include <utility>

#include "core/actions/state_reply.hpp"
#include "core/library/pending_update.hpp"
#include "core/live/action_call.hpp"

namespace core::actions {

// Where the view is built while the file is written: on the save's runner,
// for a change of a few items, whose write takes longer than its view; or
// here, for a change of thousands, whose view takes longer than the write
// and reads what this thread has just made.
enum class ViewSide { runner, here };

// Applies `change` (Data& → Result<void>) to a copy of the live document,
// saves it and answers the state view; `before_view` runs first on the
// view's side (what the view cache takes of the change). A refused change or
// a failed save answers its message and leaves the live library as it was.
template <class Change, class BeforeView>
[[nodiscard]] live::ActionResult save_change(live::ActionCall& call, ViewSide side, Change&& change,
                                             BeforeView&& before_view) {
  CORE_TRY(auto pending, library::begin_update(call.live.library, std::forward<Change>(change)));
  json::Value view;
  const auto build = [&]() -> Result<void> {
    before_view();
    view = state_view(call);
    return ok();
  };
  CORE_CHECK(side == ViewSide::runner ? pending.finish(build) : pending.finish_writing_beside(build));
  return view;
}

template <class Change>
[[nodiscard]] live::ActionResult save_change(live::ActionCall& call, ViewSide side, Change&& change) {
  return save_change(call, side, std::forward<Change>(change), [] {});
}

}  // namespace core::actions
