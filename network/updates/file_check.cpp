/*
 * Decides whether bytes on disk are the ones a release describes, by running them through SHA-256
 * and comparing byte count and digest with the release's members. The release is checked first, so
 * a malformed one costs no disk read.
 */
#include "network/updates/file_check.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "core/crypto/sha256.hpp"
#include "core/text/ascii.hpp"
#include "network/owned_file.hpp"

namespace network::updates {
namespace {

struct Hashed {
  std::uint64_t size = 0;
  std::string sha256;
};

std::optional<Hashed> hash_file(const std::string& path) {
  // O_NOFOLLOW refuses a path whose last part is a symbolic link; O_NONBLOCK keeps the open from
  // waiting on a pipe without a writer.
  const OwnedFile fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!fd.valid()) return std::nullopt;
  core::crypto::Sha256 hash;
  std::array<std::uint8_t, 65536> buffer{};
  Hashed result;
  while (true) {
    const auto n = ::read(fd.get(), buffer.data(), buffer.size());
    // A read interrupted by a signal is repeated; another error discards the partial digest.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    // Counted from the bytes read, so size and hash describe the same content.
    result.size += static_cast<std::uint64_t>(n);
    hash.update(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
  }
  result.sha256 = core::crypto::to_hex(hash.finish());
  return result;
}

}  // namespace

bool same_sha256(const std::string& digest, const std::string& want) {
  return core::text::ascii::equal_ignoring_case(digest, want);
}

bool file_matches_release(const std::string& path, const core::json::Value& release) {
  const auto* sha256 = core::json::text_member(release, "sha256");
  const auto size = release.is_object() ? release.find("size") : release.end();
  // The kind is tested before `get`, so a negative or textual size is refused, not converted.
  if (sha256 == nullptr || size == release.end() ||
      core::json::number_kind(*size) != core::json::NumberKind::unsigned_integer)
    return false;
  const auto hashed = hash_file(path);
  return hashed && hashed->size == size->get<std::uint64_t>() && same_sha256(hashed->sha256, *sha256);
}

}  // namespace network::updates
