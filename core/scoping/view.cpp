/*
 * Works out what a song looks like on this device. The selected ids are resolved to definitions,
 * each definition and song give a variant key, and the variant found there is laid over the song,
 * project first and profile second. Lookups share `current_heads`, which separates a single usable
 * head from none or several.
 */
#include "core/scoping/view.hpp"

#include <string>

#include "core/scopes/layer_check.hpp"
#include "core/scopes/messages.hpp"
#include "core/scoping/messages.hpp"

namespace core::scoping {
namespace {

struct CurrentHeads {
  std::size_t count = 0;
  const sync::Revision* single = nullptr;  // the head when there is exactly one
};

// `single` points into `store`, so it is valid only while that revision stays in place. It is null
// both for no head and for several; `count` tells these apart.
CurrentHeads current_heads(const sync::Store& store, std::string_view key) {
  const auto heads = sync::item_heads(store.revisions(), key);
  if (heads.size() != 1) return {heads.size(), nullptr};
  return {1, &store.revisions().find(key)->second.find(*heads.begin())->second};
}

// Lays the variant of `owner` in scope `word`, if there is one, over `song`.
Result<records::Song> lay_over(const sync::Store& store, std::string_view word, const scopes::Definition& owner,
                               records::Song song) {
  CORE_TRY(const auto layer, find_layer(store, word, owner.id, song.id));
  if (!layer) return song;
  return scopes::apply_layer(*layer, song);
}

}  // namespace

Result<std::optional<scopes::Definition>> selected_definition(const sync::Store& store, std::string_view word,
                                                              const std::optional<std::string>& id) {
  if (!id) return std::optional<scopes::Definition>();
  // The word and ":" together form the item-key prefix, so "scope_user" gives "scope_user:"
  // followed by the id.
  const sync::Revision* head = current_heads(store, std::string(word) + ":" + *id).single;
  if (head == nullptr || head->value() == nullptr) return fail(messages::chosen_scope_unusable);
  auto definition = scopes::definition_from_value(*head->value());
  if (!definition) return fail(scopes::messages::scope_data_invalid);
  return std::optional<scopes::Definition>(std::move(definition).value());
}

Result<Selection> selected_definitions(const library::Data& document) {
  Selection selection;
  CORE_TRY(selection.profile, selected_definition(document.scopes.store, user_word, document.scopes.context.user));
  CORE_TRY(selection.project,
           selected_definition(document.store, project_definition_word, document.scopes.context.project));
  return selection;
}

// Any word other than "project" gets the personal prefix, although the id is still hashed from the
// word as given.
std::string layer_key(std::string_view word, std::string_view owner_id, std::string_view song_id) {
  return std::string(scopes::scope_keys(word == scopes::project_word).layer_prefix) +
         scopes::variant_id(word, owner_id, song_id);
}

Result<std::optional<scopes::Layer>> find_layer(const sync::Store& store, std::string_view word,
                                                std::string_view owner_id, std::string_view song_id) {
  const auto heads = current_heads(store, layer_key(word, owner_id, song_id));
  // This must come before the null test: two heads also leave `single` null, and the conflict
  // would pass for a missing variant.
  if (heads.count >= 2) return fail(messages::variant_has_versions);
  if (heads.single == nullptr || heads.single->value() == nullptr) return std::optional<scopes::Layer>();
  auto layer = scopes::layer_from_value(*heads.single->value());
  if (!layer) return fail(scopes::messages::song_variant_invalid);
  return std::optional<scopes::Layer>(std::move(layer).value());
}

Result<records::Song> scope_view(const library::Data& document, const records::Song& song, bool with_personal) {
  // Both selections are resolved even without `with_personal`, so an unusable profile makes the
  // project view fail too.
  CORE_TRY(const auto selection, selected_definitions(document));
  records::Song shown = song;
  if (selection.project) {
    CORE_TRY(auto laid, lay_over(document.store, scopes::project_word, *selection.project, std::move(shown)));
    shown = std::move(laid);
  }
  if (with_personal && selection.profile) {
    // `shown` already carries the project's fields here, so a field set in both variants ends with
    // the personal value. Swapping the two steps would reverse that.
    CORE_TRY(auto laid, lay_over(document.scopes.store, scopes::personal_word, *selection.profile, std::move(shown)));
    shown = std::move(laid);
  }
  return shown;
}

}  // namespace core::scoping
