/*
 * Checks the items of a scope and lays a variant's fields over a song. An item is routed by its
 * key prefix to the definition or the variant check, which reads the value, applies the value
 * rules and then compares the key with the id inside. Variants are judged by use: apply_layer puts
 * the fields into the song's JSON form, reads that back and runs the song check, and
 * validate_layer does this with a template song.
 */
#include "core/scopes/layer_check.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "core/records/song_check.hpp"
#include "core/scopes/messages.hpp"
#include "core/text/unicode.hpp"
#include "core/text/utf8.hpp"
#include "core/text/uuid.hpp"

namespace core::scopes {
namespace {

constexpr std::size_t max_name_chars = 80;

// Spelled as in the song's JSON form, because apply_layer uses these names as members there.
// Others, such as `title` or `presets`, are refused.
constexpr std::array<std::string_view, 8> variant_fields{"key",
                                                         "bpm",
                                                         "notes",
                                                         "lyrics",
                                                         "chords",
                                                         "time_signature",
                                                         "auto_scroll_pre_roll_seconds",
                                                         "auto_scroll_duration_seconds"};

bool is_variant_field(std::string_view name) {
  return std::find(variant_fields.begin(), variant_fields.end(), name) != variant_fields.end();
}

// The song that every variant must apply to on its own.
records::Song template_song() {
  records::Song song;
  // The song check refuses an id that is no UUID text and an empty title, so without these two
  // every variant would fail.
  song.id = "00000000-0000-0000-0000-000000000000";
  song.title = "Validatie";
  song.active = false;
  return song;
}

Result<void> check_definition_item(std::string_view key, const json::Value& value, std::string_view prefix) {
  const auto definition = definition_from_value(value);
  if (!definition) return fail(messages::scope_data_invalid);
  CORE_CHECK(validate_definition(*definition));
  if (key != std::string(prefix) + definition->id) return fail(messages::scope_identity_differs);
  return ok();
}

Result<void> check_layer_item(std::string_view key, const json::Value& value, const ScopeKeys& scope) {
  const auto layer = layer_from_value(value);
  if (!layer) return fail(messages::variant_data_invalid);
  CORE_CHECK(validate_layer(*layer, scope.word));
  if (key != std::string(scope.layer_prefix) + layer->id) return fail(messages::variant_identity_differs);
  return ok();
}

}  // namespace

Result<void> validate_definition(const Definition& definition) {
  // Trimming must leave the name as it was: a leading space is refused, not removed.
  if (!text::is_uuid_text(definition.id) || !text::valid_text(definition.name, 1, max_name_chars) ||
      text::unicode::trim_white_space(definition.name) != definition.name)
    return fail(messages::scope_name_invalid);
  return ok();
}

Result<void> validate_layer(const Layer& layer, std::string_view word) {
  // Relies on `fields` holding a JSON object, as apply_layer does. An empty one passes the name
  // test.
  const auto& fields = layer.fields.get_ref<const json::Object&>();
  const bool fields_allowed =
      std::all_of(fields.begin(), fields.end(), [](const auto& entry) { return is_variant_field(entry.first); });
  if (!text::is_uuid_text(layer.owner_id) || !text::is_uuid_text(layer.song_id) ||
      layer.id != variant_id(word, layer.owner_id, layer.song_id) || !fields_allowed)
    return fail(messages::song_variant_invalid);
  // Wrong types and ranges surface here: a `bpm` of 500 has an allowed name but fails the song
  // check, whose message is passed on.
  CORE_CHECK(apply_layer(layer, template_song()));
  return ok();
}

Result<records::Song> apply_layer(const Layer& layer, const records::Song& song) {
  json::Value value = records::song_to_value(song);
  for (const auto& [name, field] : layer.fields.get_ref<const json::Object&>()) {
    // Tested here too, since apply_layer can be called without validate_layer; a field named `id`
    // would otherwise replace the song's identity.
    if (!is_variant_field(name)) return fail(messages::field_not_in_variant);
    // Null clears an optional number, as that is how the stored form writes an absent one.
    value[name] = field;
  }
  auto changed = records::song_from_value(value);
  if (!changed) return fail(messages::variant_field_type_invalid);
  // The whole result is checked, so a song that already breaks a rule fails even with no fields to
  // apply.
  CORE_CHECK(records::validate_song(*changed));
  return std::move(changed).value();
}

Result<void> check_scope_item(std::string_view key, const json::Value& value, bool project) {
  const ScopeKeys scope = scope_keys(project);
  if (key.starts_with(scope.definition_prefix)) return check_definition_item(key, value, scope.definition_prefix);
  if (key.starts_with(scope.layer_prefix)) return check_layer_item(key, value, scope);
  return fail(messages::unknown_scope_data);
}

}  // namespace core::scopes
