/*
 * Pins down the rules for scope definitions and song variants, from deriving an id to checking a
 * whole stored item. A variant's id follows from its scope word, owner and song, so the tests
 * build layers through one helper that derives it, and spoil one part at a time to reach a given
 * refusal. The same bad field can give a different message in apply_layer, validate_layer and
 * check_scope_item, which is why exact texts are compared.
 */
#include "core/scopes/layer_check.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/scopes/records.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/sync/item_values.hpp"

namespace core::scopes {
namespace {

using core::testing::message_of;

using sync::fixtures::sample_song;
using sync::fixtures::song_id;

constexpr const char* owner = "1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f";

// The id is derived from the same word, owner and song that the layer holds, so a layer made here
// is consistent unless a test checks it under the other word. The fields play no part in the id.
Layer layer_with(json::Value fields, std::string_view word = project_word) {
  return Layer{variant_id(word, owner, song_id), song_id, owner, std::move(fields)};
}

// Variant ids are worked out with an independent SHA-256 (python3 hashlib)
// and depend on the exact owner text and the scope word.
TEST(VariantId, GoldenValues) {
  EXPECT_EQ(variant_id("project", owner, song_id), "2d9457e9-e237-58e8-94c6-a91e92b8bc67");
  EXPECT_EQ(variant_id("personal", owner, song_id), "7cbac477-9be1-5819-850b-22ebf4f1a507");
  // Only the letter case of the owner differs from the first call, yet the id changes: the owner
  // is hashed as written, not as a normalised UUID. Normalising it would move existing variants to
  // other keys.
  EXPECT_EQ(variant_id("project", "1C2D3E4F-5A6B-4C7D-8E9F-0A1B2C3D4E5F", song_id),
            "b2c432db-139d-58cd-93f2-f070cd15e10a");
}

// Readers need every field, refuse unknown ones and take the array form.
TEST(ScopeRecords, Readers) {
  EXPECT_TRUE(definition_from_value(json::Value::parse(R"({"id":"x","name":"Band"})")).ok());
  EXPECT_TRUE(definition_from_value(json::Value::parse(R"(["x","Band"])")).ok());
  EXPECT_FALSE(definition_from_value(json::Value::parse(R"({"id":"x"})")).ok());
  EXPECT_FALSE(definition_from_value(json::Value::parse(R"({"id":"x","name":"B","kleur":1})")).ok());
  // By position: id, song id, owner id, fields. The fields entry must be an object, so an empty
  // array in its place is refused, and none of the four may be left off.
  EXPECT_TRUE(layer_from_value(json::Value::parse(R"(["a","b","c",{}])")).ok());
  EXPECT_FALSE(layer_from_value(json::Value::parse(R"(["a","b","c",[]])")).ok());
  EXPECT_FALSE(layer_from_value(json::Value::parse(R"(["a","b","c"])")).ok());
  const Layer layer = layer_with(json::Value{{"key", "D"}});
  EXPECT_EQ(*layer_from_value(layer_to_value(layer)), layer);
}

// Names: 1 to 80 characters, no control characters, no surrounding space.
TEST(ValidateDefinition, Names) {
  // The id may stand in braces. A trailing no-break space counts as surrounding space, just like
  // the plain leading one, and the length limit lies between 80 and 81.
  const struct {
    std::string id, name;
    bool ok;
  } cases[] = {
      {owner, "Band", true},
      {"{1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f}", "Band", true},
      {"geen-uuid", "Band", false},
      {owner, "", false},
      {owner, " Band", false},
      {owner, "Band\u00a0", false},
      {owner, "Ba\tnd", false},
      {owner, std::string(80, 'x'), true},
      {owner, std::string(81, 'x'), false},
  };
  for (const auto& c : cases) EXPECT_EQ(validate_definition({c.id, c.name}).ok(), c.ok) << c.id << " / " << c.name;
}

// Applying lays the fields over the song; checks keep their own messages.
TEST(ApplyLayer, FieldsAndMessages) {
  const records::Song song = sample_song();
  // With no fields the song must come back unchanged in every member, which makes an empty layer a
  // neutral one.
  EXPECT_EQ(*apply_layer(layer_with(json::Value::object()), song), song);
  const auto changed = apply_layer(layer_with(json::Value{{"key", "D"}, {"bpm", 90}}), song);
  ASSERT_TRUE(changed.ok());
  EXPECT_EQ(changed->key, "D");
  EXPECT_EQ(changed->bpm, 90);
  EXPECT_EQ(changed->title, song.title);
  // Three stages can refuse: title is not a field a variant may set, "snel" is the wrong type for
  // bpm, and 401 has the right type but fails the check on the resulting song.
  EXPECT_EQ(apply_layer(layer_with(json::Value{{"title", "X"}}), song).error().message,
            "Veld mag niet in een songvariant");
  EXPECT_EQ(apply_layer(layer_with(json::Value{{"bpm", "snel"}}), song).error().message,
            "Variantveld heeft een ongeldig type");
  EXPECT_EQ(apply_layer(layer_with(json::Value{{"bpm", 401}}), song).error().message, "Nummergegevens ongeldig");
}

// The variant check runs ids, field names, then the template song.
TEST(ValidateLayer, Rules) {
  EXPECT_TRUE(validate_layer(layer_with(json::Value::object()), project_word).ok());
  // The layer's id was derived with the project word, so checking it as a personal variant gives
  // another id and fails, though the rest is sound.
  EXPECT_EQ(message_of(validate_layer(layer_with(json::Value::object()), personal_word)), "Songvariant ongeldig");
  EXPECT_EQ(message_of(validate_layer(layer_with(json::Value{{"title", "X"}}), project_word)), "Songvariant ongeldig");
  EXPECT_EQ(message_of(validate_layer(layer_with(json::Value{{"bpm", "snel"}}), project_word)),
            "Variantveld heeft een ongeldig type");
  // The id is derived again after the owner is replaced. Without that step the id would no longer
  // match, and the test could pass without the owner's form being looked at.
  Layer bad_owner = layer_with(json::Value::object());
  bad_owner.owner_id = "eigenaar";
  bad_owner.id = variant_id(project_word, bad_owner.owner_id, song_id);
  EXPECT_EQ(message_of(validate_layer(bad_owner, project_word)), "Songvariant ongeldig");
}

// Scope items: prefix decides the record, the key must be its own id.
TEST(CheckScopeItem, KeysAndMessages) {
  const json::Value definition = definition_to_value({owner, "Band"});
  const Layer layer = layer_with(json::Value{{"key", "D"}});
  const Layer personal = layer_with(json::Value{{"key", "D"}}, personal_word);
  // An empty message means the item passes. The project flag picks which pair of prefixes is
  // known, so scope_user is refused when it is true, even with a valid definition. In the
  // personal_override row that fails, key and record agree, but the id was derived with the
  // project word.
  const struct {
    std::string key;
    json::Value value;
    bool project;
    std::string message;
  } cases[] = {
      {"scope_project:" + std::string(owner), definition, true, ""},
      {"scope_user:" + std::string(owner), definition, false, ""},
      {"scope_project:anders", definition, true, "Profiel-/projectidentiteit wijkt af"},
      {"scope_project:" + std::string(owner), json::Value{{"id", owner}}, true, "Profiel-/projectgegevens ongeldig"},
      {"scope_project:" + std::string(owner), definition_to_value({owner, ""}), true, "Profiel-/projectnaam ongeldig"},
      {"project_override:" + layer.id, layer_to_value(layer), true, ""},
      {"personal_override:" + personal.id, layer_to_value(personal), false, ""},
      {"personal_override:" + layer.id, layer_to_value(layer), false, "Songvariant ongeldig"},
      {"project_override:x", layer_to_value(layer), true, "Variantidentiteit wijkt af"},
      {"project_override:" + layer.id, json::Value("tekst"), true, "Variantgegevens ongeldig"},
      {"scope_user:" + std::string(owner), definition, true, "Onbekende scopegegevens"},
      {"song:" + std::string(song_id), definition, false, "Onbekende scopegegevens"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(check_scope_item(c.key, c.value, c.project)), c.message) << c.key;
}

}  // namespace
}  // namespace core::scopes
