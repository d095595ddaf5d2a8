/*
 * Checks how view::list_scope_owners picks and sorts the owner records of a scope store under one
 * key prefix, and how scope_owners_value writes them as JSON. Records are stored through
 * put_owner, or through put where they must be deleted or malformed.
 */
#include "core/view/scope_owners.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/sync/item_values.hpp"

namespace core {
namespace {

using json::Value;
using scopes::Definition;
using sync::fixtures::put;

sync::Store scope_store() { return sync::Store(std::string(sync::store_format), "divadi-local-scopes-1"); }

// A second actor writing the same id leaves two heads, which is how a test makes a conflict.
void put_owner(sync::Store& store, const Definition& owner, const char* actor = "dev:w1-0") {
  put(store, std::string(scopes::user_prefix) + owner.id, scopes::definition_to_value(owner), actor);
}

// By lower-cased name, equal lower-cased names by id.
TEST(ScopeOwners, Order) {
  sync::Store store = scope_store();
  // Stored out of order on purpose. "Alpha" and "alpha" are equal in lower case, so id 1 precedes
  // 3; plain byte order would put "Alpha" first.
  put_owner(store, {"2", "beta"});
  put_owner(store, {"3", "Alpha"});
  put_owner(store, {"1", "alpha"});
  const auto owners = view::list_scope_owners(store, scopes::user_prefix);
  EXPECT_EQ(owners, (std::vector<Definition>{{"1", "alpha"}, {"3", "Alpha"}, {"2", "beta"}}));
  EXPECT_EQ(view::scope_owners_value(owners)[1], (Value{{"id", "3"}, {"name", "Alpha"}}));
}

// Items in conflict, deleted or unreadable, and other prefixes, are left out.
TEST(ScopeOwners, OnlyUsableRecords) {
  sync::Store store = scope_store();
  put_owner(store, {"a", "Ik"});
  put_owner(store, {"b", "Een"});
  put_owner(store, {"b", "Twee"}, "tab:w1-0");
  put(store, std::string(scopes::user_prefix) + "c", std::nullopt);
  put(store, std::string(scopes::user_prefix) + "d", Value{{"id", "d"}});
  // An unknown extra member makes a record unreadable, just as the missing name does for "d".
  put(store, std::string(scopes::user_prefix) + "e", Value{{"id", "e"}, {"name", "X"}, {"extra", 1}});
  put(store, std::string(scopes::project_prefix) + "f", scopes::definition_to_value({"f", "Band"}));
  EXPECT_EQ(view::list_scope_owners(store, scopes::user_prefix), (std::vector<Definition>{{"a", "Ik"}}));
}

}  // namespace
}  // namespace core
