/*
 * Opens and saves the variant of one song for the selected profile or project. Both actions go
 * through `open`, which checks the request against the document and gathers the owner, the
 * underlying song, the item key, the current heads and any stored variant. Opening turns that into
 * JSON; saving checks the new fields against the same song and commits them.
 */
#include "core/scoping/layer_actions.hpp"

#include <string>

#include "core/records/song.hpp"
#include "core/scopes/layer_check.hpp"
#include "core/scoping/messages.hpp"
#include "core/scoping/view.hpp"
#include "core/scoping/view_requests.hpp"
#include "core/scoping/view_steps.hpp"

namespace core::scoping {
namespace {

// Everything both actions work out before the variant is shown or saved.
struct Opened {
  // The song the variant lies on: the library song for a project variant, the project's view of it
  // for a personal one.
  LayerRequest request;
  Side side;
  scopes::Definition owner;
  records::Song inherited;
  std::string key;
  // Empty when the variant never existed. After a deletion there is still one head, while `stored`
  // is empty.
  sync::RevisionIds heads;
  std::optional<scopes::Layer> stored;
};

// The song `id` of the library: its item has one current version that reads
// as a song with that id.
Result<records::Song> library_song(const sync::Store& store, const std::string& id) {
  const std::string key = "song:" + id;
  const auto heads = sync::item_heads(store.revisions(), key);
  if (heads.size() != 1) return fail(messages::song_missing_or_conflict);
  const json::Value* value = store.revisions().find(key)->second.find(*heads.begin())->second.value();
  if (value == nullptr) return fail(messages::song_missing_or_conflict);
  // An item whose content carries another id than its key is refused with the same message as a
  // missing one.
  auto song = records::song_from_value(*value);
  if (!song || song->id != id) return fail(messages::song_missing_or_conflict);
  return std::move(song).value();
}

Result<scopes::Definition> owner_of(const Selection& selection, const Side& side) {
  const auto& owner = side.project ? selection.project : selection.profile;
  if (!owner) return fail(side.project ? messages::choose_project_view_first : messages::choose_personal_profile_first);
  return *owner;
}

Result<Opened> open(const library::Data& document, const json::Value& body, const json::Annotations* notes) {
  auto request = layer_request(body, notes);
  if (!request) return fail(messages::variant_choice_invalid);
  CORE_CHECK(check_active_context(document, request->context));
  // Resolves both selections, so an unusable profile also blocks work on a project variant, and
  // the other way round.
  CORE_TRY(const auto selection, selected_definitions(document));
  CORE_TRY(const Side side, side_of(request->kind));
  CORE_TRY(auto owner, owner_of(selection, side));
  CORE_TRY(auto song, library_song(document.store, request->song_id));
  // A personal variant lies over the project's variant, so the song is first taken through the
  // project view. Personal fields are left out of it, or the variant would appear to inherit from
  // itself.
  if (!side.project) {
    CORE_TRY(auto project_view, scope_view(document, song, false));
    song = std::move(project_view);
  }
  const sync::Store& store = side_store(document, side);
  std::string key = std::string(side.keys.layer_prefix) + scopes::variant_id(side.keys.word, owner.id, song.id);
  auto heads = sync::item_heads(store.revisions(), key);
  // Tested before `find_layer`, which would refuse the same conflict with its more general
  // message.
  if (heads.size() > 1) return fail(messages::resolve_variant_versions_first);
  CORE_TRY(auto stored, find_layer(store, side.keys.word, owner.id, song.id));
  // The key and the stored variant are worked out above because `owner` and `song` are moved from
  // here.
  return Opened{std::move(request).value(), side, std::move(owner), std::move(song), std::move(key), std::move(heads),
                std::move(stored)};
}

json::Value layer_view(const Opened& opened) {
  json::Value heads = json::Value::array();
  for (const auto& head : opened.heads) heads.push_back(head);
  json::Value out = json::Value::object();
  out["id"] = scopes::variant_id(opened.side.keys.word, opened.owner.id, opened.inherited.id);
  out["context"] = scopes::context_to_value(opened.request.context);
  out["kind"] = opened.request.kind;
  out["song_id"] = opened.inherited.id;
  out["name"] = opened.owner.name;
  // A client needs these heads for saving, since `save_layer` refuses a request without them. For
  // a new variant the list is empty.
  out["heads"] = std::move(heads);
  out["fields"] = opened.stored ? opened.stored->fields : json::Value::object();
  out["inherited"] = records::song_to_value(opened.inherited);
  return out;
}

}  // namespace

Result<json::Value> open_layer(const library::Data& document, const json::Value& body, const json::Annotations* notes) {
  CORE_TRY(const auto opened, open(document, body, notes));
  return layer_view(opened);
}

Result<json::Value> save_layer(library::LibraryState& state, const json::Value& body, const json::Annotations* notes,
                               const ViewInputs& inputs) {
  CORE_TRY(auto opened, open(state.document, body, notes));
  if (!opened.request.fields) return fail(messages::variant_fields_missing);
  const scopes::Layer layer{scopes::variant_id(opened.side.keys.word, opened.owner.id, opened.inherited.id),
                            opened.inherited.id, opened.owner.id, *opened.request.fields};
  CORE_CHECK(scopes::validate_layer(layer, opened.side.keys.word));
  // Only success matters here; the resulting song is dropped. It refuses fields that can't be laid
  // over this song before anything is committed.
  CORE_CHECK(scopes::apply_layer(layer, opened.inherited));
  if (!opened.request.heads) return fail(messages::variant_versions_missing);
  std::optional<json::Value> value;
  // With no fields left, `value` stays empty and the commit becomes a deletion, so no variant
  // without effect is stored.
  if (!layer.fields.empty()) value = scopes::layer_to_value(layer);
  // The heads passed on are those in the request, not the ones `open` just read.
  return commit_and_save(state, opened.side, opened.key, std::move(value), *opened.request.heads, inputs,
                         [](library::Data&) {});
}

}  // namespace core::scoping
