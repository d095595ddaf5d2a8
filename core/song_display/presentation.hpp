#pragma once
// A song's presentation settings, which the front end keeps in the source
// field "divadi.presentation.v1", and the tuning the band plays the song in.

#include <optional>
#include <string>

#include "core/json/value.hpp"
#include "core/records/source_fields.hpp"

namespace core::song_display {

enum class Tuning { none, original, half, drop_c, custom };

// The members show-time reads; a member of another type than text reads as
// empty, and so does a missing one.
struct Presentation {
  // Set when the record has a `tuning` member of any type: a present member
  // decides the tuning, so the import colour is then not looked at.
  std::optional<Tuning> tuning;
  std::string tuning_label;  // own label of a custom tuning
  std::string title_color;
  std::string guitar_title_color;

  friend bool operator==(const Presentation&, const Presentation&) = default;
};

// Reads an object, skipping the members the front end keeps for itself (its
// lyric colours); any other value gives the empty record.
[[nodiscard]] Presentation presentation_from_value(const json::Value& value);

// The record kept in the song's source fields; empty when missing or unreadable.
[[nodiscard]] Presentation song_presentation(const records::SourceFields& fields);

// The presentation's own tuning, else the tuning that the import colour (the
// first `Kleur` of "ui_fields", lower-cased) stands for. `presentation` is the
// record that song_presentation reads from the same fields.
[[nodiscard]] Tuning song_tuning(const records::SourceFields& fields, const Presentation& presentation);

}  // namespace core::song_display
