/*
 * Gathers the document's actor and three texts of its identity record into one JSON object,
 * changing nothing.
 */
#include "core/view/identity_value.hpp"

namespace core::view {

json::Value device_identity_value(const library::Data& document) {
  const records::Identity& identity = document.identity;
  return json::Value{
      {"id", document.actor}, {"name", identity.name}, {"platform", identity.platform}, {"model", identity.model}};
}

}  // namespace core::view
