/*
 * Makes a JSON map from player name to two labels, `drop` and `switch`, out of a song's guitar
 * set-up. guitar_players chooses between the player form and the flat form and passes each player
 * to add_player, which checks name and record in full before it builds a label. That order
 * matters, because drop_label relies on texts that valid_drop has confirmed. A player that fails a
 * check is left out without a message, and the others stay.
 */
#include "core/song_display/guitar_players.hpp"

#include <cassert>
#include <string_view>

#include "core/json/record.hpp"
#include "core/song_display/guitar_setup.hpp"
#include "core/song_display/part_label.hpp"
#include "core/song_display/source_field.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"

namespace core::song_display {
namespace {

// Positions in player_names: the texts run from 0 up to player_notes and the drop set-up follows
// them, so the loop over the texts can stop at a named index.
enum PlayerMember : std::size_t { player_notes = 3, player_drop = 4 };
constexpr std::string_view player_names[] = {"instrument", "tuning", "pedal", "notes", "drop"};
constexpr json::RecordShape player_shape{"GuitarPlayer", player_names};

enum DropMember : std::size_t { drop_pedal = 3, drop_notes = 4 };
constexpr std::string_view drop_names[] = {"instrument", "base_tuning", "target_tuning", "pedal", "notes"};
constexpr json::RecordShape drop_shape{"DropSetup", drop_names};

constexpr std::string_view switch_label_keys[] = {"instrument", "tuning", "notes"};
// The pedal is not among the label's keys, although drop_label requires one before it gives a
// label.
constexpr std::string_view drop_label_keys[] = {"instrument", "base_tuning", "target_tuning", "notes"};

bool valid_name(const std::string& name) {
  return text::valid_text(name, 1, max_player_name_chars) && !text::unicode::trim_white_space(name).empty();
}

// A required text of at most 1600 bytes without control characters, save
// line feeds where `line_feeds` allows them (the free-text rule would also
// let tab and carriage return through).
bool valid_setup_text(const json::RecordReader& record, std::size_t index, bool line_feeds) {
  const auto text = record.text(index);
  // Counted in bytes: 1600 plain letters fit, but only 800 two-byte characters such as é.
  if (!text || text->size() > max_setup_text_bytes) return false;
  if (!line_feeds) return text::valid_text(*text, 0, max_setup_text_bytes);
  return text::valid_free_text(*text) && text->find_first_of("\t\r") == std::string::npos;
}

// An object of exactly the five texts.
bool valid_drop(const json::Value& drop) {
  // RecordReader can also open an array of values by position, so anything but an object is turned
  // away first.
  if (!drop.is_object()) return false;
  const auto record = json::RecordReader::open(drop, drop_shape);
  if (!record) return false;
  for (std::size_t i = 0; i <= drop_notes; ++i)
    if (!valid_setup_text(*record, i, i == drop_notes)) return false;
  return true;
}

bool valid_player(const json::Value& player) {
  if (!player.is_object()) return false;
  const auto record = json::RecordReader::open(player, player_shape);
  if (!record) return false;
  for (std::size_t i = 0; i <= player_notes; ++i)
    if (!valid_setup_text(*record, i, true)) return false;
  const json::Value* drop = record->member(player_drop);
  // The drop set-up may be absent, but one that is present and faulty rejects the whole player,
  // not just its drop label.
  return drop == nullptr || valid_drop(*drop);
}

// A checked drop set-up is shown only when all its texts up to the pedal say
// something; `notes` may stay empty.
PartLabel drop_label(const json::Value* drop) {
  if (drop == nullptr) return {};
  for (std::size_t i = 0; i <= drop_pedal; ++i) {
    const std::string* text = text_member(*drop, drop_names[i]);
    // Holds because add_player lets only checked players get this far.
    assert(text != nullptr);
    // One blank text, for instance a pedal of only spaces, hides the whole drop label.
    if (text::unicode::trim_white_space(*text).empty()) return {};
  }
  return player_label(*drop, drop_label_keys);
}

// The flat form as a player record: absent texts as null, no drop set-up.
json::Value flat_player(const FlatPlayer& flat) {
  json::Value out = json::Value::object();
  out["instrument"] = json::text_or_null(flat.instrument);
  out["tuning"] = json::text_or_null(flat.tuning);
  out["pedal"] = json::text_or_null(flat.pedal);
  out["notes"] = json::text_or_null(flat.notes);
  return out;
}

}  // namespace

void add_player(json::Object& map, const std::string& name, const json::Value& player) {
  if (!valid_name(name) || !valid_player(player)) return;
  const auto drop = player.find("drop");
  json::Value entry = json::Value::object();
  entry["drop"] = part_label_to_value(drop_label(drop == player.end() ? nullptr : &*drop));
  entry["switch"] = part_label_to_value(player_label(player, switch_label_keys));
  map[name] = std::move(entry);
}

json::Value guitar_players(const records::SourceFields& fields) {
  json::Object map;
  const auto setup = song_guitar_setup(fields);
  if (!setup || setup->intro) return map;
  // The player form wins: when it exists the flat form is not used, even if no player in it passes
  // the checks.
  if (setup->players) {
    // Too many players give an empty map, not the first `max_players` of them.
    if (setup->players->size() <= max_players)
      for (const auto& [name, player] : *setup->players) add_player(map, name, player);
    return map;
  }
  // Without a member the flat form has no name to be listed under, so the map stays empty.
  if (setup->flat.member) add_player(map, *setup->flat.member, flat_player(setup->flat));
  return map;
}

}  // namespace core::song_display
