/*
 * Turns a choice made in the mixer app into a prepared action or a refusal. The view is rebuilt
 * from the given status, and the handed-back proof is compared with the new one before the action
 * is looked at. A song is then looked up in that same view, while a step goes to the setlist's own
 * navigation.
 */
#include "mirl/song_control/prepare.hpp"

#include "core/json/equal.hpp"
#include "mirl/setlist/messages.hpp"
#include "mirl/setlist/navigation.hpp"
#include "mirl/song_control/messages.hpp"
#include "mirl/song_control/read_state.hpp"

namespace mirl::song_control {
namespace {

using core::json::Value;

// Equal sizes plus every name present rule out extra members, provided the caller lists distinct
// names.
bool has_exactly(const Value& input, std::initializer_list<std::string_view> names) {
  if (input.size() != names.size()) return false;
  for (const auto name : names)
    if (!input.contains(name)) return false;
  return true;
}

core::Result<PreparedAction> choose_song(const Value& view, const Value& input) {
  for (const auto& entry : view["songs"]) {
    // Both must match because one song can stand at several places: with the same id at 0 and 3,
    // index 3 picks the later one.
    if (!core::json::same_value(entry["id"], input["id"]) || !core::json::same_value(entry["index"], input["index"]))
      continue;
    const auto* title = entry["title"].get_ptr<const std::string*>();
    return PreparedAction{"song/select", Value{{"id", entry["id"]}, {"index", entry["index"]}},
                          std::string(messages::choose_song) + (title ? *title : std::string(messages::untitled_song))};
  }
  return core::fail(messages::not_at_that_place);
}

}  // namespace

core::Result<PreparedAction> prepare_song_control(const Value& status, const Value& input) {
  const auto view = read_state(status);
  if (!view["enabled"].get<bool>()) return core::fail(messages::not_leading);
  if (!input.is_object()) return core::fail(setlist::messages::invalid_song_choice);
  // The member check goes first: `operator[]` on a const object needs the key to exist, here and
  // in the reads below.
  if (!has_exactly(input, {"action", "id", "index", "proof"}) || !core::json::same_value(input["proof"], view["proof"]))
    return core::fail(messages::list_or_leader_changed);
  const auto* action = input["action"].get_ptr<const std::string*>();
  if (action && *action == "song") return choose_song(view, input);
  const auto* id = input["id"].get_ptr<const std::string*>();
  if (action && (*action == "previous" || *action == "next") && input["index"].is_null() && id && id->empty())
    return setlist::prepare_navigation(
        status, "setlist_navigation",
        Value{{"action", *action}, {"id", ""}, {"reason", std::string(messages::swipe_reason)}});
  return core::fail(messages::invalid_step);
}

}  // namespace mirl::song_control
