/*
 * Turns the JSON bodies of the view actions into typed requests. Each reader opens its body
 * against a constant shape and then takes the members by their index in that shape's name list, so
 * the names and the indices must change together. The order of the names is also the order of
 * values in the array form of a body. CORE_TRY leaves a reader at the first member that fails, so
 * a partly filled request is not returned.
 */
#include "core/scoping/view_requests.hpp"

#include <array>

#include "core/sync/store_reader.hpp"

namespace core::scoping {
namespace {

// Every key of these bodies is listed, so the array form holds all of them.
template <std::size_t N>
constexpr json::RecordShape shape_of(std::string_view record, const std::array<std::string_view, N>& names) {
  return json::RecordShape{record, names, json::Unknown::refuse, N};
}

constexpr std::array<std::string_view, 2> settings_names{"expected", "context"};
constexpr auto settings_shape = shape_of("SettingsRequest", settings_names);
constexpr std::array<std::string_view, 5> definition_names{"kind", "id", "name", "heads", "context"};
constexpr auto definition_shape = shape_of("DefinitionRequest", definition_names);
// The order differs from definition_names: context is 2 and heads 4 here, against 4 and 3 there,
// so indices cannot be carried from one reader to the other.
constexpr std::array<std::string_view, 5> layer_names{"kind", "song_id", "context", "fields", "heads"};
constexpr auto layer_shape = shape_of("LayerRequest", layer_names);
constexpr std::array<std::string_view, 2> package_names{"format", "store"};
constexpr auto package_shape = shape_of("PersonalPackage", package_names);

json::Read<scopes::Context> context_member(const json::RecordReader& r, std::size_t index) {
  return r.nested<scopes::Context>(index, scopes::context_from_json);
}

json::Read<sync::RevisionIds> heads_member(const json::RecordReader& r, std::size_t index) {
  return r.nested<sync::RevisionIds>(index, sync::revision_ids_from_value);
}

}  // namespace

json::Read<SettingsRequest> settings_request(const json::Value& body, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(body, settings_shape, notes));
  SettingsRequest request;
  CORE_TRY(request.expected, context_member(r, 0));
  CORE_TRY(request.context, context_member(r, 1));
  return request;
}

json::Read<DefinitionRequest> definition_request(const json::Value& body, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(body, definition_shape, notes));
  DefinitionRequest request;
  CORE_TRY(request.kind, r.text(0));
  CORE_TRY(request.id, r.text(1));
  // The name is the one member read as optional; heads go through the required read here, unlike
  // those of a layer request.
  CORE_TRY(request.name, r.optional_text(2));
  CORE_TRY(request.heads, heads_member(r, 3));
  CORE_TRY(request.context, context_member(r, 4));
  return request;
}

json::Read<LayerRequest> layer_request(const json::Value& body, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(body, layer_shape, notes));
  LayerRequest request;
  CORE_TRY(request.kind, r.text(0));
  CORE_TRY(request.song_id, r.text(1));
  CORE_TRY(request.context, context_member(r, 2));
  // Absent and null both leave request.fields empty, while an empty object is kept as a given
  // value. Anything else, such as an array or a text, is refused.
  if (const json::Value* fields = r.member(3); fields != nullptr && !fields->is_null()) {
    if (!fields->is_object()) return unexpected(r.type_error(3, "an object"));
    request.fields = *fields;
  }
  CORE_TRY(request.heads, r.optional_nested<sync::RevisionIds>(4, sync::revision_ids_from_value));
  return request;
}

json::Read<PersonalPackage> personal_package(json::Value body, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(body, package_shape, notes));
  CORE_TRY(auto format, r.text(0));
  CORE_TRY(const json::Value* store, r.required(1));
  if (!store->is_object()) return unexpected(r.type_error(1, "an object"));
  // The move takes the store out of `body`, which `r` was opened on, so the format is read and the
  // store's type checked before it. The member is looked up again because `store` points to const
  // and could only be copied from.
  CORE_TRY(auto read, sync::store_from_value(std::move(*json::member_of(body, package_shape, 1)), notes));
  return PersonalPackage{std::move(format), std::move(read)};
}

}  // namespace core::scoping
