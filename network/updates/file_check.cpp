#include "network/updates/file_check.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "core/crypto/sha256.hpp"

namespace network::updates {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

struct Hashed {
  std::uint64_t size = 0;
  std::string sha256;
};

std::optional<Hashed> hash_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  core::crypto::Sha256 hash;
  std::array<std::uint8_t, 65536> buffer{};
  Hashed result;
  while (true) {
    const auto n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    result.size += static_cast<std::uint64_t>(n);
    hash.update(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(n)));
  }
  ::close(fd);
  result.sha256 = core::crypto::to_hex(hash.finish());
  return result;
}

}  // namespace

bool same_sha256(const std::string& digest, const std::string& want) {
  return digest.size() == want.size() &&
         std::equal(digest.begin(), digest.end(), want.begin(), [](char a, char b) { return lower(a) == lower(b); });
}

bool file_matches_release(const std::string& path, const core::json::Value& release) {
  const auto* sha256 = core::json::text_member(release, "sha256");
  const auto size = release.is_object() ? release.find("size") : release.end();
  if (sha256 == nullptr || size == release.end() ||
      core::json::number_kind(*size) != core::json::NumberKind::unsigned_integer)
    return false;
  const auto hashed = hash_file(path);
  return hashed && hashed->size == size->get<std::uint64_t>() && same_sha256(hashed->sha256, *sha256);
}

}  // namespace network::updates
