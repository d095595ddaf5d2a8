#pragma once
// The guitar players' set-up of a song, kept in the source field
// "divadi.guitar.v1". It comes in with an import; this program never writes
// it. The record has two forms that may stand side by side: the player form
// (`players`, up to two named players) and the flat form (one `member` with
// the set-up beside it).

#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "core/records/source_fields.hpp"

namespace core::song_display {

// The flat form. A member of another JSON type than text reads as absent.
struct FlatPlayer {
  std::optional<std::string> member;  // the player's name, as written
  std::optional<std::string> instrument;
  std::optional<std::string> tuning;
  std::optional<std::string> pedal;
  std::optional<std::string> notes;

  friend bool operator==(const FlatPlayer&, const FlatPlayer&) = default;
};

struct GuitarSetup {
  // `intro` is the boolean true: the guitar part is an intro recording and
  // nobody plays guitar live.
  bool intro = false;
  // The player form, when `players` is an object: player name to player
  // record, each record still unchecked.
  std::optional<json::Object> players;
  FlatPlayer flat;

  friend bool operator==(const GuitarSetup&, const GuitarSetup&) = default;
};

// Reads either form from an object, skipping members it does not know;
// nothing when the value is not an object.
[[nodiscard]] std::optional<GuitarSetup> guitar_setup_from_value(const json::Value& value);

// The record kept in a song's source fields; nothing when it is missing,
// not valid JSON or not an object.
[[nodiscard]] std::optional<GuitarSetup> song_guitar_setup(const records::SourceFields& fields);

}  // namespace core::song_display
