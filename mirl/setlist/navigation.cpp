/*
 * Turns a setlist tool call into a proposal: a path, a JSON body and a summary line for the user.
 * The entry point matches the tool name and the exact input shape, and sends navigation on to a
 * chooser for a set, a song or a step. The choosers look ids up in the status object, so a
 * proposal names something that was there when it was prepared. Nothing is carried out or changed
 * here, and the functions keep no state between calls.
 */
#include "mirl/setlist/navigation.hpp"

#include "core/json/equal.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "mirl/setlist/messages.hpp"

namespace mirl::setlist {
namespace {

using core::json::Value;

// Gives a reference into `object`, or to one shared null when the member is absent or the parent
// is no object. Lookups can therefore be chained without checks, but the object must outlive the
// reference.
const Value& member(const Value& object, std::string_view name) {
  static const Value null;
  if (!object.is_object()) return null;
  const auto it = object.find(name);
  return it == object.end() ? null : *it;
}

bool valid_reason(const Value& reason) {
  const auto* text = reason.get_ptr<const std::string*>();
  // The blank test is separate because the length range starts at 0 and would let an empty text
  // through.
  return text && !core::text::unicode::is_blank(*text) && core::text::valid_text(*text, 0, 300);
}

// The first object of the list whose `id` is a text equal to `id`.
const Value* find_by_id(const Value& list, const std::string& id) {
  if (!list.is_array()) return nullptr;
  for (const auto& item : list)
    if (const auto* text = core::json::text_member(item, "id"); text && *text == id) return &item;
  return nullptr;
}

// A song without a text title can still be chosen; its summary then ends in "?".
std::string title_or_question_mark(const Value& song) {
  const auto* title = core::json::text_member(song, "title");
  return std::string(messages::choose_song) + (title ? *title : "?");
}

core::Result<PreparedAction> choose_set(const Value& status, const std::string& id) {
  std::string name(messages::all_songs);
  // The empty id skips the lookup and stays empty in the body, where it means all songs.
  if (!id.empty()) {
    const auto* set = find_by_id(member(status, "sets"), id);
    const auto* text = set ? core::json::text_member(*set, "name") : nullptr;
    // Covers both an unknown id and a set without a text `name`, since the summary could not say
    // what is being chosen.
    if (!text) return core::fail(messages::setlist_missing);
    name = *text;
  }
  return PreparedAction{"set/select", Value{{"id", id}}, std::string(messages::choose_setlist) + name};
}

core::Result<PreparedAction> choose_song(const Value& status, const std::string& id) {
  const auto* song = find_by_id(member(status, "songs"), id);
  if (!song) return core::fail(messages::song_missing);
  return PreparedAction{"song/select", Value{{"id", id}}, title_or_question_mark(*song)};
}

core::Result<PreparedAction> step(const Value& status, bool next) {
  const auto& order = member(status, "playback_songs");
  if (!order.is_array() || order.empty()) return core::fail(messages::list_empty);
  const auto n = static_cast<std::int64_t>(order.size());
  const auto& current = member(status, "current_index");
  // Without an integer index the start value makes "next" land on 0, the first song, and
  // "previous" on n - 1, the last.
  const std::int64_t c = current.is_number_integer() ? current.get<std::int64_t>() : (next ? -1 : 0);
  // The remainder of a negative number is negative in C++, so n is added before the second
  // remainder. With n = 5, "previous" from 0 gives -1, then 4; "next" from 4 gives 5 % 5 = 0.
  const std::int64_t target = (((c + (next ? 1 : -1)) % n) + n) % n;
  const auto& wanted = order[static_cast<std::size_t>(target)];
  for (const auto& song : member(status, "songs")) {
    // The play order holds only ids, so the song list is searched for the title. An id in the
    // order without a matching song ends in the refusal below the loop.
    if (!song.is_object() || !core::json::same_value(member(song, "id"), wanted)) continue;
    // The index goes along with the id, which tells apart two places in the play order that hold
    // the same song.
    return PreparedAction{"song/select", Value{{"id", wanted}, {"index", target}}, title_or_question_mark(song)};
  }
  return core::fail(messages::next_song_missing);
}

core::Result<PreparedAction> navigate(const Value& status, const Value& input) {
  const auto& network = member(status, "network");
  // Only a JSON true refuses; an absent or other value lets navigation continue. This comes before
  // the library check, so a following device gets this message even when its songs are not ready.
  if (member(network, "following_live") == Value(true)) return core::fail(messages::following_live);
  if (!member(status, "songs").is_array()) return core::fail(messages::library_not_ready);
  const auto* action = member(input, "action").get_ptr<const std::string*>();
  // get_ref needs a text here; prepare_navigation has checked that before calling, and a new
  // caller must do the same.
  const auto& id = member(input, "id").get_ref<const std::string&>();
  if (!action) return core::fail(messages::invalid_song_choice);
  if (*action == "set") return choose_set(status, id);
  if (*action == "song") return choose_song(status, id);
  if ((*action == "previous" || *action == "next") && id.empty()) return step(status, *action == "next");
  return core::fail(messages::invalid_song_choice);
}

}  // namespace

core::Result<PreparedAction> prepare_navigation(const Value& status, std::string_view tool, const Value& input) {
  if (!input.is_object()) return core::fail(messages::invalid_action);
  if (tool == "sync_now" && input.empty())
    return PreparedAction{"sync/now", Value::object(), std::string(messages::sync_summary)};
  // Two members in total, both checked by name, means nothing unknown can travel along when the
  // whole input becomes the proposal's body.
  if (tool == "follow_song" && input.size() == 2 && member(input, "enabled").is_boolean() &&
      valid_reason(member(input, "reason"))) {
    const bool enabled = member(input, "enabled").get<bool>();
    return PreparedAction{"follow_song", input, std::string(messages::follow_summary) + (enabled ? "true" : "false")};
  }
  if (tool == "setlist_navigation" && input.size() == 3 && valid_reason(member(input, "reason")) &&
      member(input, "id").is_string())
    return navigate(status, input);
  return core::fail(messages::invalid_setlist_action);
}

}  // namespace mirl::setlist
