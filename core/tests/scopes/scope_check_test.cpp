/*
 * Checks what the local scope store may hold, and which of a document's two stores a key belongs
 * to. Validation starts with the form of the selected ids, then looks at the store and the items
 * in it, going through old revisions as well as heads. Routing is tested separately on a full
 * document, where personal prefixes lead to the scope store and other keys to the library store.
 */
#include "core/scopes/scope_check.hpp"

#include <gtest/gtest.h>

#include "core/scopes/records.hpp"
#include "core/scoping/routing.hpp"
#include "core/tests/helpers.hpp"
#include "core/tests/scopes/scope_fixtures.hpp"

namespace core::scopes {
namespace {

using core::testing::message_of;

using namespace fixtures;

// The context's ids are checked for form first, before the store.
TEST(ValidateScopes, ContextIds) {
  Local local = default_scopes();
  EXPECT_TRUE(validate_scopes(local).ok());
  // Braced and URN spellings are both well formed. Neither id is stored, and that still passes.
  for (const char* id : {"{1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f}", "URN:uuid:1c2d3e4f-5a6b-4c7d-8e9f-0a1b2c3d4e5f"}) {
    local.context = {id, id};
    EXPECT_TRUE(validate_scopes(local).ok()) << id;  // a missing profile is no fault here
  }
  // The store is now wrong too, so the two id messages below show that the context is checked
  // first. Once the context is cleared, the store's own message appears.
  local.store = sync::Store(std::string(sync::store_format), "andere");
  local.context = {"geen-uuid", std::nullopt};
  EXPECT_EQ(message_of(validate_scopes(local)), "Weergaveprofiel ongeldig");
  local.context = {std::nullopt, "geen-uuid"};
  EXPECT_EQ(message_of(validate_scopes(local)), "Weergaveprofiel ongeldig");
  local.context = {};
  EXPECT_EQ(message_of(validate_scopes(local)), "Lokale profielbibliotheek ongeldig");
}

// Only personal items may stand in the scope store, in every revision.
TEST(ValidateScopes, StoreItems) {
  const Layer personal = layer_of(personal_word, profile_id, json::Value{{"key", "D"}});
  const Layer project = layer_of(project_word, project_id, json::Value{{"key", "D"}});
  // A row without a value stores a revision that holds none. With no record to read, such an item
  // is judged by its key, and set:1 then gets a different message from the project items that do
  // have values.
  const struct {
    std::string key;
    std::optional<json::Value> value;
    std::string message;
  } cases[] = {
      {layer_key(personal, false), layer_to_value(personal), ""},
      {layer_key(personal, false), std::nullopt, ""},
      {std::string(project_prefix) + project_id, definition_to_value({project_id, "Band"}), "Onbekende scopegegevens"},
      {layer_key(project, true), layer_to_value(project), "Onbekende scopegegevens"},
      {"set:1", std::nullopt, "Onbekende persoonlijke gegevens"},
  };
  for (const auto& c : cases) {
    Local local = default_scopes();
    put(local.store, c.key, c.value);
    EXPECT_EQ(message_of(validate_scopes(local)), c.message) << c.key;
  }
}

// An old broken revision of a variant fails even when the head is sound.
TEST(ValidateScopes, OldRevisions) {
  Local local = default_scopes();
  Layer good = layer_of(personal_word, profile_id, json::Value{{"key", "D"}});
  // The copy keeps its id, because fields are not part of it, so both versions belong under one
  // key.
  Layer bad = good;
  bad.fields = json::Value{{"title", "X"}};
  const std::string key = layer_key(good, false);
  const sync::Revision old(key, "dev:w1-0", {}, layer_to_value(bad));
  // Naming the old revision as parent leaves this one as the only head. A check of heads alone
  // would therefore pass.
  const sync::Revision head(key, "dev:w2-0", {old.revision_id()}, layer_to_value(good));
  local.store.set_item(key, {{old.revision_id(), old}, {head.revision_id(), head}});
  EXPECT_EQ(message_of(validate_scopes(local)), "Songvariant ongeldig");
}

// Every key prefix goes to its store; only the personal ones to the scope store.
TEST(StoreRouting, EveryPrefix) {
  library::Data document = scoped_document();
  // The last two keys are near misses: a longer word before the colon, and a personal prefix
  // without its colon. Both go to the library store.
  const struct {
    const char* key;
    bool scope_store;
  } cases[] = {
      {"scope_user:1", true},     {"personal_override:1", true},
      {"scope_project:1", false}, {"project_override:1", false},
      {"song:1", false},          {"set:1", false},
      {"preset:1", false},        {"device:1", false},
      {"agenda:1", false},        {"source_layout:1", false},
      {"scope_users:1", false},   {"personal_override", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(in_scope_store(c.key), c.scope_store) << c.key;
    // Addresses are compared, so a copy with equal content would fail; the caller must get the
    // document's own store to write into. The cast below reaches the const overload.
    const sync::Store* expected = c.scope_store ? &document.scopes.store : &document.store;
    EXPECT_EQ(&scoping::store_for_key(document, c.key), expected) << c.key;
    EXPECT_EQ(&scoping::store_for_key(static_cast<const library::Data&>(document), c.key), expected) << c.key;
  }
}

}  // namespace
}  // namespace core::scopes
