#pragma once
// One text that tells whether two copies of the shared library are in the
// same state: the SHA-256 of every item key with its head revision ids.
// Device-local parts of the document do not enter, nor does the scope store.

#include <string>

#include "core/library/document.hpp"

namespace core::following {

// 64 lower-case hexadecimal digits; the empty library gives the hash of "{}".
[[nodiscard]] std::string library_digest(const library::Data& document);

// The text that the digest hashes: each item key with its heads, as JSON.
[[nodiscard]] std::string library_digest_text(const library::Data& document);

}  // namespace core::following
