#include "core/actions/timing_actions.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/actions/messages.hpp"
#include "core/actions/whole_number.hpp"
#include "core/library/library_lists.hpp"
#include "core/show/set_display.hpp"
#include "core/show/set_timing.hpp"

namespace core::actions {
namespace {

// The set list named by the body's `id` as it stands now, smart lists
// evaluated; none when `id` is no text or names no set list.
std::optional<records::Setlist> shown_setlist(live::ActionCall& call) {
  const json::Value* id = live::body_member(call.body, "id");
  if (id == nullptr || !id->is_string()) return std::nullopt;
  auto shown = show::active_setlist(call.document(), live::unix_time_now(call.inputs.platform));
  const auto found = std::find_if(shown.begin(), shown.end(),
                                  [&](const records::Setlist& s) { return s.id == id->get_ref<const std::string&>(); });
  if (found == shown.end()) return std::nullopt;
  return std::move(*found);
}

// A set list being edited comes whole in `set` and is measured as given.
Result<records::Setlist> planned_setlist(live::ActionCall& call) {
  if (const json::Value* draft = live::optional_member(call.body, "set")) {
    auto read = records::setlist_from_value(*draft, call.notes);
    if (!read) return fail(messages::set_concept_invalid);
    return std::move(read).value();
  }
  auto shown = shown_setlist(call);
  if (!shown) return fail(messages::setlist_missing_or_conflict);
  return std::move(*shown);
}

}  // namespace

live::ActionResult set_plan(live::ActionCall& call) {
  CORE_TRY(const records::Setlist setlist, planned_setlist(call));
  std::uint64_t from = 0;
  if (const json::Value* given = live::optional_member(call.body, "from")) {
    const auto start = whole_number(*given);
    if (!start) return fail(messages::start_position_invalid);
    from = *start;
  }
  const auto songs = library::all_songs(call.document());
  CORE_TRY(auto total, show::set_plan(setlist, songs, 0, false));
  CORE_TRY(auto remaining, show::set_plan(setlist, songs, from, false));
  CORE_TRY(auto block, show::set_plan(setlist, songs, from, true));
  return json::Value{{"block", std::move(block)}, {"remaining", std::move(remaining)}, {"total", std::move(total)}};
}

// Unlike `set/plan`, a `from` or `until_break` that does not read is no
// error here: it measures from the start, to the end.
live::ActionResult set_duration(live::ActionCall& call) {
  const auto setlist = shown_setlist(call);
  if (!setlist) return fail(messages::setlist_missing);
  const json::Value* from = live::body_member(call.body, "from");
  const std::uint64_t start = from != nullptr ? whole_number(*from).value_or(0) : 0;
  const json::Value* until = live::body_member(call.body, "until_break");
  const bool until_break = until != nullptr && until->is_boolean() && until->get_ref<const bool&>();
  const auto songs = library::all_songs(call.document());
  CORE_TRY(const std::uint32_t seconds, show::set_duration(*setlist, songs, start, until_break));
  return json::Value{{"seconds", seconds}};
}

}  // namespace core::actions
