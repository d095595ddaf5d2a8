/*
 * Turns a song's guitar source field into a GuitarSetup: the text is parsed, opened against a
 * fixed list of member names, and both forms are copied out side by side, without choosing between
 * them or checking a player's record.
 */
#include "core/song_display/guitar_setup.hpp"

#include <string_view>

#include "core/song_display/source_field.hpp"

namespace core::song_display {
namespace {

// Each enumerator is the index of its name in `setup_names`, so both lists must keep the same
// order.
enum Member : std::size_t { intro, players, member, instrument, tuning, pedal, notes };
constexpr std::string_view setup_names[] = {"intro", "players", "member", "instrument", "tuning", "pedal", "notes"};
constexpr json::RecordShape setup_shape{"GuitarSetup", setup_names, json::Unknown::skip};

std::optional<std::string> optional_text(const json::RecordReader& record, Member index) {
  const std::string* text = as_text(record.member(index));
  if (text == nullptr) return std::nullopt;
  return *text;
}

}  // namespace

std::optional<GuitarSetup> guitar_setup_from_value(const json::Value& value) {
  const auto record = open_object(value, setup_shape);
  if (!record) return std::nullopt;
  GuitarSetup out;
  const json::Value* intro_flag = record->member(intro);
  // Only the JSON boolean counts: the text "true" or the number 1 leaves the flag false.
  out.intro = intro_flag != nullptr && intro_flag->is_boolean() && intro_flag->get_ref<const bool&>();
  // An empty object still sets `players`, which keeps it apart from a missing member.
  if (const json::Value* named = record->member(players); named != nullptr && named->is_object())
    out.players = named->get_ref<const json::Object&>();
  out.flat = {optional_text(*record, member), optional_text(*record, instrument), optional_text(*record, tuning),
              optional_text(*record, pedal), optional_text(*record, notes)};
  return out;
}

std::optional<GuitarSetup> song_guitar_setup(const records::SourceFields& fields) {
  return guitar_setup_from_value(source_field_json(fields, guitar_field));
}

}  // namespace core::song_display
