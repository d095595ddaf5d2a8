#include "core/following/library_digest.hpp"

#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"

namespace core::following {

std::string library_digest_text(const library::Data& document) {
  // Sized first: the text of a large library is several hundred KiB, and
  // growing it copies it over and over.
  std::size_t size = 2;
  document.store.for_each_heads_member([&](const std::string&, const std::string& heads) { size += heads.size() + 1; });
  std::string text;
  text.reserve(size);
  text.push_back('{');
  document.store.for_each_heads_member([&](const std::string&, const std::string& heads) {
    if (text.size() > 1) text.push_back(',');
    text += heads;
  });
  text.push_back('}');
  return text;
}

std::string library_digest(const library::Data& document) { return crypto::sha256_hex(library_digest_text(document)); }

}  // namespace core::following
