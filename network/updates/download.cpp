#include "network/updates/download.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <limits>

#include "core/crypto/sha256.hpp"
#include "network/updates/file_check.hpp"
#include "network/updates/file_names.hpp"
#include "network/updates/messages.hpp"
#include "network/updates/receipts.hpp"
#include "network/updates/release_rules.hpp"

namespace network::updates {
namespace {

using core::json::Value;
using namespace std::chrono_literals;

constexpr std::size_t chunk_bytes = 65'536;

class PartFile {
 public:
  explicit PartFile(const std::string& path)
      // Never executable: the program does not run what it downloads.
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644)) {}
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  ~PartFile() { close(); }

  [[nodiscard]] bool open() const { return fd_ >= 0; }
  [[nodiscard]] bool write_all(const char* data, std::size_t size) {
    while (size > 0) {
      const auto n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
  [[nodiscard]] bool flush() { return ::fsync(fd_) == 0; }
  bool close() {
    if (fd_ < 0) return true;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
  }

 private:
  int fd_;
};

struct Streamed {
  std::uint64_t total = 0;
  std::string sha256;
};

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

core::Result<Streamed> stream_into(FetchedBody& body, PartFile& part, std::uint64_t expected) {
  core::crypto::Sha256 hash;
  std::array<char, chunk_bytes> buffer{};
  Streamed streamed;
  while (true) {
    const auto n = body.read(buffer);
    if (!n) return core::fail(messages::download_interrupted);
    if (*n == 0) break;
    streamed.total = saturating_add(streamed.total, *n);
    // Checked before the chunk is written: an oversized answer costs at
    // most one chunk of reading and none of disk.
    if (streamed.total > max_update_size || streamed.total > expected) return core::fail(messages::download_too_large);
    hash.update(std::string_view(buffer.data(), *n));
    if (!part.write_all(buffer.data(), *n)) return core::fail(messages::write_failed);
  }
  if (!part.flush()) return core::fail(messages::flush_failed);
  if (!part.close()) return core::fail(messages::flush_failed);
  streamed.sha256 = core::crypto::to_hex(hash.finish());
  return streamed;
}

}  // namespace

Value download_result(const DownloadRequest& request, bool already_downloaded) {
  const auto version = request.release.is_object() ? request.release.find("version") : request.release.end();
  return Value{{"alreadyDownloaded", already_downloaded},
               {"path", request.final_path},
               {"release", with_path(request.release, request.final_path)},
               {"size", request.expected_size},
               {"version", version == request.release.end() ? Value() : *version}};
}

core::Result<Value> download_release(const DownloadRequest& request, const Fetch& fetch) {
  const Fetched answer = fetch({.url = request.url,
                                .accept = "application/octet-stream",
                                .timeout = 120s,
                                .connect_timeout = 8s,
                                .direct_only = false});
  if (answer.outcome == Fetched::Outcome::no_client) return core::fail(messages::download_client_failed);
  if (answer.outcome == Fetched::Outcome::no_answer || !answer.body) return core::fail(messages::download_failed);
  if (answer.status < 200 || answer.status > 299) return core::fail(messages::download_server_unavailable);
  if (answer.content_length && *answer.content_length != request.expected_size)
    return core::fail(messages::announced_size_differs);

  PartFile part(request.part_path);
  if (!part.open()) return core::fail(messages::part_file_failed);
  CORE_TRY(const Streamed streamed, stream_into(*answer.body, part, request.expected_size));
  const auto* sha256 = core::json::text_member(request.release, "sha256");
  if (streamed.total != request.expected_size || sha256 == nullptr || !same_sha256(streamed.sha256, *sha256))
    return core::fail(messages::verification_failed);
  if (std::rename(request.part_path.c_str(), request.final_path.c_str()) != 0)
    return core::fail(messages::rename_failed);
  if (request.platform != "android")
    CORE_CHECK(record_receipt(request.managed_folder, request.app, request.final_path, request.release));
  return download_result(request, false);
}

}  // namespace network::updates
