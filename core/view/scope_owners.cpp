/*
 * Lists the profiles or projects under a key prefix, sorted for display, and turns such a list
 * into JSON. Each record is paired with its lower-cased name while it is read, so the sort does
 * not convert names at every comparison.
 */
#include "core/view/scope_owners.hpp"

#include <algorithm>
#include <string>

#include "core/library/item_values.hpp"
#include "core/text/unicode.hpp"
#include "core/view/array_value.hpp"

namespace core::view {

std::vector<scopes::Definition> list_scope_owners(const sync::Store& store, std::string_view prefix) {
  struct Keyed {
    std::string key;
    scopes::Definition owner;
  };
  std::vector<Keyed> keyed;
  library::for_each_current_value(store, prefix, [&](const json::Value& value) {
    auto owner = scopes::definition_from_value(value);
    if (!owner) return;
    std::string key = text::unicode::to_lower(owner->name);
    keyed.push_back({std::move(key), std::move(owner).value()});
  });
  // "anna" comes before "Bob", though a capital B is the lower byte; "Anna" and "anna" share a key
  // and go by id.
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.owner.id < b.owner.id;
  });
  std::vector<scopes::Definition> owners;
  owners.reserve(keyed.size());
  for (Keyed& entry : keyed) owners.push_back(std::move(entry.owner));
  return owners;
}

json::Value scope_owners_value(const std::vector<scopes::Definition>& owners) {
  return array_value(owners, scopes::definition_to_value);
}

}  // namespace core::view
