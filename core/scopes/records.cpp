/*
 * Turns profiles, projects and song variants into JSON and back through one member table per type,
 * so reading and writing can't disagree about names or order. It also derives a variant's id by
 * hashing, which lets callers compute the key of a variant without searching the store.
 */
#include "core/scopes/records.hpp"

#include "core/crypto/sha256.hpp"
#include "core/json/record_table.hpp"
#include "core/text/derived_id.hpp"

namespace core::scopes {
namespace {

constexpr auto definition_table =
    json::record_table<Definition>("Definition", json::Unknown::refuse, 2, json::member("id", &Definition::id),
                                   json::member("name", &Definition::name));

// A layer's fields are any object; their members are checked by the layer check.
json::Read<json::Value> layer_fields(const json::RecordReader& r, std::size_t index) {
  // The object test belongs here because this reader hands the value on as it stands, so a list or
  // text would otherwise end up in `fields`.
  CORE_TRY(const json::Value* f, r.required(index));
  if (!f->is_object()) return unexpected(r.type_error(index, "an object"));
  return *f;
}

constexpr auto layer_table =
    json::record_table<Layer>("Layer", json::Unknown::refuse, 4, json::member("id", &Layer::id),
                              json::member("song_id", &Layer::song_id), json::member("owner_id", &Layer::owner_id),
                              json::custom("fields", &Layer::fields, layer_fields, &json::value_of<json::Value>));

constexpr std::string_view variant_namespace = "divadi-display-layer-1:";

}  // namespace

json::Read<Definition> definition_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(definition_table, value, notes);
}

json::Read<Layer> layer_from_value(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(layer_table, value, notes);
}

json::Value definition_to_value(const Definition& definition) {
  return json::record_to_value(definition_table, definition);
}

json::Value layer_to_value(const Layer& layer) { return json::record_to_value(layer_table, layer); }

// Callers recompute this id to find a stored variant, so changing the namespace, a separator or
// the order of the parts would leave existing variants unreachable. For word "project", owner "a"
// and song "b" the hashed text ends in "project:a:b".
std::string variant_id(std::string_view word, std::string_view owner_id, std::string_view song_id) {
  crypto::Sha256 hash;
  hash.update(variant_namespace);
  hash.update(word);
  hash.update(":");
  hash.update(owner_id);
  hash.update(":");
  hash.update(song_id);
  return text::name_uuid(hash.finish());
}

}  // namespace core::scopes
