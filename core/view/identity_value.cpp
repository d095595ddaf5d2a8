#include "core/view/identity_value.hpp"

namespace core {

json::Value device_identity_value(const Data& document) {
  const Identity& identity = document.identity;
  return json::Value{
      {"id", document.actor}, {"name", identity.name}, {"platform", identity.platform}, {"model", identity.model}};
}

}  // namespace core
