#include "core/scopes/records.hpp"

#include <array>

#include "core/crypto/sha256.hpp"
#include "core/text/derived_id.hpp"

namespace core::scopes {
namespace {

constexpr std::array<std::string_view, 2> definition_names{"id", "name"};
constexpr json::RecordShape definition_shape{"Definition", definition_names, json::Unknown::refuse,
                                             definition_names.size()};

enum LayerMember : std::size_t { id, song_id, owner_id, fields };
constexpr std::array<std::string_view, 4> layer_names{"id", "song_id", "owner_id", "fields"};
constexpr json::RecordShape layer_shape{"Layer", layer_names, json::Unknown::refuse, layer_names.size()};

constexpr std::string_view variant_namespace = "divadi-display-layer-1:";

}  // namespace

json::Read<Definition> definition_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, definition_shape, notes));
  Definition definition;
  CORE_TRY(definition.id, r.text(0));
  CORE_TRY(definition.name, r.text(1));
  return definition;
}

json::Read<Layer> layer_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, layer_shape, notes));
  Layer layer;
  CORE_TRY(layer.id, r.text(id));
  CORE_TRY(layer.song_id, r.text(song_id));
  CORE_TRY(layer.owner_id, r.text(owner_id));
  CORE_TRY(const json::Value* f, r.required(fields));
  if (!f->is_object()) return unexpected(r.type_error(fields, "an object"));
  layer.fields = *f;
  return layer;
}

json::Value definition_to_value(const Definition& definition) {
  return json::Value{{"id", definition.id}, {"name", definition.name}};
}

json::Value layer_to_value(const Layer& layer) {
  return json::Value{
      {"id", layer.id}, {"song_id", layer.song_id}, {"owner_id", layer.owner_id}, {"fields", layer.fields}};
}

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
