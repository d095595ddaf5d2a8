/*
 * Gives the value that a field code names for one song, and the text form in which it is compared.
 * A switch over the code leads to a member of the song, to its source fields, to the performance
 * dates in the inputs or to a seeded hash. Source fields are stored as text, so numbers and dates
 * are parsed on each call, and what does not parse becomes missing. `compared_value` then bundles
 * the kind, the number and the lower-cased text for the rules and the sort.
 */
#include "core/smartlists/field_value.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "core/crypto/sha256.hpp"
#include "core/smartlists/date_text.hpp"
#include "core/smartlists/field_codes.hpp"
#include "core/text/decimal.hpp"
#include "core/text/unicode.hpp"

namespace core::smartlists {
namespace {

// Shares its name with the namespace `text`; a name before `::` is looked up only among namespaces
// and types, so `text::parse_decimal` still finds the namespace.
FieldValue text(std::string_view t) { return {FieldValue::Kind::text, std::string(t), 0}; }
FieldValue number(double n) { return {FieldValue::Kind::number, {}, n}; }
FieldValue missing() { return {}; }

FieldValue optional_number(const std::optional<std::uint16_t>& n) { return n ? number(*n) : missing(); }

std::optional<std::string_view> source_field(const records::Song& song, std::string_view camel,
                                             std::string_view snake) {
  return source_field_value(song.source_fields, camel, snake);
}

// An absent field becomes an empty text, not missing, so a negative rule such as "lacks" can still
// match a song without it.
FieldValue source_text(const records::Song& song, std::string_view name) {
  return text(source_field(song, name, name).value_or(""));
}

FieldValue source_number(const records::Song& song, std::string_view camel, std::string_view snake) {
  const auto found = source_field(song, camel, snake);
  if (!found) return missing();
  const auto n = text::parse_decimal(*found);
  // Infinity and NaN count as missing; a NaN would be unordered against every number.
  return n && std::isfinite(*n) ? number(*n) : missing();
}

FieldValue source_date(const records::Song& song, std::string_view camel, std::string_view snake) {
  const auto found = source_field(song, camel, snake);
  if (!found) return missing();
  const auto seconds = parse_date(*found);
  // Whole seconds within the years that `parse_date` accepts stay far below 2^53, so the double
  // holds them exactly.
  return seconds ? number(static_cast<double>(*seconds)) : missing();
}

// The non-empty pieces between commas; a piece of spaces counts.
FieldValue entry_count(const records::Song& song, std::string_view name) {
  const std::string_view list = source_field(song, name, name).value_or("");
  double count = 0;
  std::size_t from = 0;
  // "a,,b" has commas at 1 and 2 and ends at 4: "a" and "b" count, the empty piece between them
  // does not, giving 2. An empty list takes one pass and gives 0.
  while (from <= list.size()) {
    const auto comma = std::min(list.find(',', from), list.size());
    if (comma > from) ++count;
    from = comma + 1;
  }
  return number(count);
}

const std::vector<std::int64_t>* dates_of(const records::Song& song, const FieldInputs& inputs) {
  const auto found = inputs.played.find(song.id);
  return found == inputs.played.end() ? nullptr : &found->second;
}

FieldValue last_played(const records::Song& song, const FieldInputs& inputs) {
  const auto* dates = dates_of(song, inputs);
  // The dates ascend, so the last is the latest. `back()` needs a non-empty list, which holds
  // because `performance_dates_by_song` makes an entry only together with its first date.
  return dates ? number(static_cast<double>(dates->back())) : missing();
}

FieldValue times_played(const records::Song& song, const FieldInputs& inputs) {
  const auto* dates = dates_of(song, inputs);
  // A song never played has a real count of 0, so a rule "less than 1" matches it, while its last
  // performance is missing and matches nothing.
  return number(dates ? static_cast<double>(dates->size()) : 0);
}

// The order looks shuffled but depends only on the seed and the song's id: the same seed repeats
// it, and adding a song leaves the others in the same relative order.
FieldValue random_key(const records::Song& song, std::string_view seed) {
  std::string keyed(seed);
  keyed.push_back(':');
  keyed += song.id;
  return text(crypto::sha256_hex(keyed));
}

}  // namespace

std::optional<std::string_view> source_field_value(const records::SourceFields& fields, std::string_view camel,
                                                   std::string_view snake) {
  // Kept in a named string because the loop below holds a view of it; the view returned points
  // into the stored field instead.
  const std::string prefixed = "divadi." + std::string(snake);
  for (const std::string_view name : {std::string_view(prefixed), snake, camel})
    if (const auto found = fields.find(name); found != fields.end()) return found->second;
  return std::nullopt;
}

FieldValue field_value(std::uint8_t code, const records::Song& song, const FieldInputs& inputs) {
  switch (code) {
    case field::title: return text(song.title);
    case field::artist: return text(song.artist);
    case field::color: return source_text(song, "color");
    case field::tags: return source_text(song, "tags");
    case field::key: return text(song.key);
    case field::bpm: return optional_number(song.bpm);
    case field::duration: return optional_number(song.duration_seconds);
    case field::midi_song: return source_number(song, "midiSong", "midi_song");
    case field::midi_program: return source_number(song, "midiProgram", "midi_program");
    case field::date_added: return source_date(song, "dateAdded", "date_added");
    case field::last_played: return last_played(song, inputs);
    case field::times_played: return times_played(song, inputs);
    case field::documents: return entry_count(song, "documents");
    case field::recordings: return entry_count(song, "recordings");
    case field::presets: return number(static_cast<double>(song.presets.size()));
    // A number, so an equality rule tests it against 1 or 0.
    case field::active: return number(song.active ? 1 : 0);
    case field::lyrics: return text(song.lyrics);
    case field::chords: return text(song.chords);
    case field::notes: return text(song.notes);
    case field::random_order: return random_key(song, inputs.seed);
    case field::date_updated: return source_date(song, "dateUpdated", "date_updated");
    case field::id: return text(song.id);
    case field::time_signature: return text(song.time_signature);
    case field::rating: return source_number(song, "rating", "rating");
    // A code outside the list, such as 0 or 25, ends here, and `rule_matches` refuses a missing
    // value under every operator.
    default: return missing();
  }
}

// A missing value comes out with number 0 and an empty text, so readers must look at the kind
// before trusting either.
ComparedValue compared_value(const FieldValue& value) { return {value.kind, value.number, field_text(value)}; }

std::string field_text(const FieldValue& value) {
  switch (value.kind) {
    case FieldValue::Kind::text: return text::unicode::to_lower(value.text);
    case FieldValue::Kind::number: {
      // Fixed notation without a precision is the shortest text that reads
      // back as the same double; the largest doubles need 309 digits.
      std::array<char, 400> buf{};
      // `to_chars` writes no terminating zero, so the string is cut at the returned end; 120.0
      // comes out as "120".
      const auto end = std::to_chars(buf.data(), buf.data() + buf.size(), value.number, std::chars_format::fixed).ptr;
      return std::string(buf.data(), end);
    }
    case FieldValue::Kind::missing: break;
  }
  return {};
}

}  // namespace core::smartlists
