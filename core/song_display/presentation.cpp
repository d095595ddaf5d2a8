/*
 * Reads a song's presentation record and works out its tuning from two sources. The record's own
 * `tuning` member comes first, and the import fields are parsed only when that member is absent. A
 * caller reads the record once with song_presentation and hands it to song_tuning together with
 * the same fields.
 */
#include "core/song_display/presentation.hpp"

#include <string_view>

#include "core/song_display/source_field.hpp"
#include "core/text/unicode.hpp"

namespace core::song_display {
namespace {

// The enumerators index `presentation_names`, so a new member goes at the same place in both.
enum Member : std::size_t { tuning, tuning_label, title_color, guitar_title_color };
constexpr std::string_view presentation_names[] = {"tuning", "tuningLabel", "titleColor", "guitarTitleColor"};
constexpr json::RecordShape presentation_shape{"Presentation", presentation_names, json::Unknown::skip};

// Exact byte comparison: "Half" is no tuning.
Tuning tuning_from_text(const std::string* text) {
  if (text == nullptr) return Tuning::none;
  if (*text == "original") return Tuning::original;
  if (*text == "half") return Tuning::half;
  if (*text == "dropc") return Tuning::drop_c;
  if (*text == "custom") return Tuning::custom;
  return Tuning::none;
}

// Compares whole words in lower case, so the caller lower-cases first: "Oranje" as written would
// give none.
Tuning tuning_from_import_colour(std::string_view lower) {
  if (lower == "blauw" || lower == "donkerblauw") return Tuning::original;
  if (lower == "oranje") return Tuning::half;
  if (lower == "paars") return Tuning::drop_c;
  return Tuning::none;
}

// The first element of the import's `Kleur` when it is a text; untrimmed.
const std::string* import_colour(const json::Value& import_fields) {
  const auto kleur = import_fields.find("Kleur");
  // A missing or unreadable field arrives here as null, in which `find` gives end(). The empty
  // check must come before front().
  if (kleur == import_fields.end() || !kleur->is_array() || kleur->empty()) return nullptr;
  return as_text(&kleur->front());
}

std::string text_or_empty(const json::Value* value) {
  const std::string* text = as_text(value);
  return text != nullptr ? *text : std::string();
}

}  // namespace

Presentation presentation_from_value(const json::Value& value) {
  const auto record = open_object(value, presentation_shape);
  if (!record) return {};
  Presentation out;
  // {"tuning": 5} sets `out.tuning` to Tuning::none and does not leave it unset, which is what
  // stops song_tuning from going on to the import colour.
  if (const json::Value* own = record->member(tuning)) out.tuning = tuning_from_text(as_text(own));
  out.tuning_label = text_or_empty(record->member(tuning_label));
  out.title_color = text_or_empty(record->member(title_color));
  out.guitar_title_color = text_or_empty(record->member(guitar_title_color));
  return out;
}

Presentation song_presentation(const records::SourceFields& fields) {
  return presentation_from_value(source_field_json(fields, presentation_field));
}

Tuning song_tuning(const records::SourceFields& fields, const Presentation& presentation) {
  if (presentation.tuning) return *presentation.tuning;
  const json::Value import_fields = source_field_json(fields, import_fields_field);
  // `colour` points into `import_fields`, which therefore has to stay a named local until the
  // comparison is done.
  const std::string* colour = import_colour(import_fields);
  if (colour == nullptr) return Tuning::none;
  return tuning_from_import_colour(text::unicode::to_lower(*colour));
}

}  // namespace core::song_display
