/*
 * Derives the song-control view from one status object. The leadership check decides whether songs
 * are listed at all; the list joins the play order with the display list by id. The proof is
 * filled in either way, from the same status, so a later call on an unchanged status yields an
 * equal one.
 */
#include "mirl/song_control/read_state.hpp"

#include "core/json/equal.hpp"

namespace mirl::song_control {
namespace {

using core::json::Value;

// The member, or null when the value has none.
Value copy_of(const Value& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? Value() : *it;
}

// The member when it has the named type, else null.
Value typed_copy(const Value& object, std::string_view name, Value::value_t type) {
  auto member = copy_of(object, name);
  return member.type() == type ? member : Value();
}

// A missing member, a number or the text "true" all count as false.
bool is_true(const Value& object, std::string_view name) {
  const auto member = copy_of(object, name);
  return member.is_boolean() && member.get<bool>();
}

bool may_choose(const Value& network) {
  if (!network.is_object()) return false;
  if (!is_true(network, "configured") || !is_true(network, "enabled") || !is_true(network, "publish")) return false;
  // Missing and null both pass; another value here, even false or an empty text, blocks choosing.
  if (!copy_of(network, "follow").is_null()) return false;
  if (is_true(network, "auto_follow") || is_true(network, "following_live")) return false;
  const auto id = copy_of(network, "id");
  // The string check matters: without it a missing id and a missing leader would both be null and
  // compare equal.
  return id.is_string() &&
         core::json::same_value(copy_of(typed_copy(network, "leadership", Value::value_t::object), "leader"), id);
}

const Value& display_list(const Value& status) {
  static const Value empty = Value::array();
  // The first name that holds an array wins, so an empty `display_songs` still hides `songs`. The
  // reference borrows from `status` or from the static array.
  for (const auto* name : {"display_songs", "songs"})
    if (const auto it = status.find(name); it != status.end() && it->is_array()) return *it;
  return empty;
}

Value song_entries(const Value& status) {
  Value entries = Value::array();
  const auto order = copy_of(status, "playback_songs");
  if (!order.is_array()) return entries;
  const auto& songs = display_list(status);
  std::uint64_t index = 0;
  // With order a, x, b and no x in the display list, the entries are a at 0 and b at 2. An id
  // repeated in the order gets an entry at each place.
  for (const auto& id : order) {
    for (const auto& song : songs) {
      if (!song.is_object() || !core::json::same_value(copy_of(song, "id"), id)) continue;
      entries.push_back(Value{{"id", id}, {"index", index}, {"title", copy_of(song, "title")}});
      // Stops at the first match, so a duplicate id in the display list does not add a second
      // entry for the same place.
      break;
    }
    ++index;
  }
  return entries;
}

}  // namespace

Value read_state(const Value& status) {
  const auto network = copy_of(status, "network");
  const bool enabled = may_choose(network);
  // The whole leadership object goes in, so a change to any of its members makes an older proof
  // unequal, even when the leader stays the same.
  Value proof{{"digest", typed_copy(network, "digest", Value::value_t::string)},
              {"leader", typed_copy(network, "leadership", Value::value_t::object)},
              {"set", copy_of(status, "active_set")},
              {"current", copy_of(status, "current")},
              {"index", copy_of(status, "current_index")}};
  return Value{{"enabled", enabled},
               {"songs", enabled ? song_entries(status) : Value::array()},
               {"current", copy_of(status, "current")},
               {"current_index", copy_of(status, "current_index")},
               {"proof", std::move(proof)}};
}

}  // namespace mirl::song_control
