/*
 * Joins two random UUIDs into one key and gives none unless both could be made.
 */
#include "network/companion/endpoint_key.hpp"

#include <algorithm>

#include "network/random_uuid.hpp"

namespace network::companion {

std::optional<EndpointKey> new_endpoint_key() {
  const auto first = random_uuid();
  const auto second = random_uuid();
  if (!first || !second) return std::nullopt;
  EndpointKey key{};
  std::copy(first->begin(), first->end(), key.begin());
  // The second UUID follows directly, in bytes 16 to 31.
  std::copy(second->begin(), second->end(), key.begin() + first->size());
  return key;
}

}  // namespace network::companion
