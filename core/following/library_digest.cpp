#include "core/following/library_digest.hpp"

#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"

namespace core::following {

std::string library_digest(const library::Data& document) {
  std::string text;
  text.reserve(128);
  text.push_back('{');
  bool first_item = true;
  for (const auto& [key, revisions] : document.store.revisions()) {
    if (!first_item) text.push_back(',');
    first_item = false;
    json::append_string(text, key);
    text += ":[";
    bool first_head = true;
    for (const auto& head : sync::heads(revisions)) {
      if (!first_head) text.push_back(',');
      first_head = false;
      json::append_string(text, head);
    }
    text.push_back(']');
  }
  text.push_back('}');
  return crypto::sha256_hex(text);
}

}  // namespace core::following
