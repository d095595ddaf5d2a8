#include "network/updates/download.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <optional>
#include <cstdio>
#include <limits>

#include "core/crypto/sha256.hpp"
#include "network/owned_file.hpp"
#include "network/updates/file_check.hpp"
#include "network/updates/file_names.hpp"
#include "network/updates/messages.hpp"
#include "network/updates/receipts.hpp"
#include "network/updates/release_rules.hpp"
#include "network/write_whole.hpp"

namespace network::updates {
namespace {

using core::json::Value;
using namespace std::chrono_literals;

// Opened new for writing, never executable: the program does not run what
// it downloads.
int open_part_file(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

bool is_success(int status) { return status >= 200 && status <= 299; }

// Refuses an answer on its head, then takes the body into the part file,
// counted and hashed, until a piece is refused; the part file is made with
// the first piece of an answer whose head passed.
class Receiver {
 public:
  explicit Receiver(const DownloadRequest& request) : request_(request) {}

  // A failed status is the caller's message; a length other than the
  // release's is refused before any file exists.
  bool check_head(int status, std::optional<std::uint64_t> content_length) {
    if (!is_success(status)) return false;
    if (content_length && *content_length != request_.expected_size) return refuse(messages::announced_size_differs);
    return true;
  }

  bool take(std::string_view piece) {
    if (!part_) {
      part_.emplace(open_part_file(request_.part_path));
      if (!part_->valid()) return refuse(messages::part_file_failed);
    }
    total_ = saturating_add(total_, piece.size());
    // Checked before the piece is written: an oversized answer costs at
    // most one piece of reading and none of disk.
    if (total_ > max_update_size || total_ > request_.expected_size) return refuse(messages::download_too_large);
    hash_.update(piece);
    if (network::write_whole(part_->get(), piece) != 0) return refuse(messages::write_failed);
    return true;
  }

  [[nodiscard]] std::optional<std::string_view> refusal() const { return refusal_; }

  // Flushes and closes the part file, then compares size and hash.
  [[nodiscard]] core::Result<void> finish() {
    if (!part_) return core::fail(messages::verification_failed);
    if (::fsync(part_->get()) != 0 || !part_->close()) return core::fail(messages::flush_failed);
    const auto* sha256 = core::json::text_member(request_.release, "sha256");
    if (total_ != request_.expected_size || sha256 == nullptr ||
        !same_sha256(core::crypto::to_hex(hash_.finish()), *sha256))
      return core::fail(messages::verification_failed);
    return core::ok();
  }

 private:
  bool refuse(std::string_view message) {
    refusal_ = message;
    return false;
  }

  const DownloadRequest& request_;
  std::optional<OwnedFile> part_;
  core::crypto::Sha256 hash_;
  std::uint64_t total_ = 0;
  std::optional<std::string_view> refusal_;
};

// The answer's outcome as the user's message; none when the body is in.
std::optional<std::string_view> answer_failure(const Fetched& answer, const Receiver& receiver) {
  using Outcome = Fetched::Outcome;
  if (answer.outcome == Outcome::no_client) return messages::download_client_failed;
  if (answer.outcome == Outcome::no_answer) return messages::download_failed;
  if (!is_success(answer.status)) return messages::download_server_unavailable;
  if (receiver.refusal()) return receiver.refusal();
  if (answer.outcome != Outcome::complete) return messages::download_interrupted;
  return std::nullopt;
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
  Receiver receiver(request);
  const Fetched answer = fetch(
      {.url = request.url,
       .accept = "application/octet-stream",
       .timeout = 120s,
       .connect_timeout = 8s,
       .direct_only = false,
       .head_check = [&receiver](int status,
                                 std::optional<std::uint64_t> length) { return receiver.check_head(status, length); }},
      [&receiver](int, std::string_view piece) { return receiver.take(piece); });
  if (const auto failure = answer_failure(answer, receiver)) return core::fail(*failure);
  CORE_CHECK(receiver.finish());
  if (std::rename(request.part_path.c_str(), request.final_path.c_str()) != 0)
    return core::fail(messages::rename_failed);
  if (request.platform != "android")
    CORE_CHECK(record_receipt(request.managed_folder, request.app, request.final_path, request.release));
  return download_result(request, false);
}

}  // namespace network::updates
