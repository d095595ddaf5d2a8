#include "core/following/library_digest.hpp"

#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"

namespace core::following {

std::string library_digest_text(const library::Data& document) {
  std::string text;
  text.reserve(128);
  text.push_back('{');
  bool first_item = true;
  for (const auto& [key, revisions] : document.store.revisions()) {
    if (!first_item) text.push_back(',');
    first_item = false;
    sync::append_heads_member(text, key, revisions);
  }
  text.push_back('}');
  return text;
}

std::string library_digest(const library::Data& document) { return crypto::sha256_hex(library_digest_text(document)); }

}  // namespace core::following
