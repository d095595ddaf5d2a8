/*
 * Fetches one clip in two stages: the token and catalogue checks run before any request leaves,
 * then the client opens the request and judges its head. A verdict on the head is kept in a local
 * of `fetch`, so the reason survives after the transfer is stopped. An accepted answer leaves as a
 * stream over the still open body, so later failures show up in that stream's reads.
 */
#include "app/services/sample_fetch.hpp"

#include <algorithm>

#include "app/services/messages.hpp"
#include "core/maker_origin.hpp"
#include "network/gateway/http_client.hpp"
#include "network/https/body_reader.hpp"

namespace app {
namespace {

namespace messages = services::messages;

using output::local_audio::ByteStream;
using output::local_audio::Clip;

// The answer's body as it arrives; the caller counts and checks the bytes.
class BodyStream final : public ByteStream {
 public:
  explicit BodyStream(std::unique_ptr<network::https::BodyReader> reader) : reader_(std::move(reader)) {}
  core::Result<std::size_t> read(std::span<char> buffer) override {
    // Whatever error the reader gives, the caller sees the one connection message.
    auto n = reader_->read(buffer);
    if (!n) return core::fail(messages::sample_no_connection);
    return *n;
  }

 private:
  std::unique_ptr<network::https::BodyReader> reader_;
};

// The refusal of an answer on its status and announced length, if any.
std::optional<std::string> head_refusal(const network::https::Response& head, std::uint64_t clip_bytes) {
  // The status goes first: a 404 with a short error page reports that the sample is not ready, not
  // that its size differs. An answer without an announced length passes here.
  if (auto message = sample_status_message(head.status)) return message;
  const auto length = head.content_length();
  if (length && *length != clip_bytes) return std::string(messages::sample_size_differs);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> sample_status_message(long status) {
  if (status == 200) return std::nullopt;
  if (status == 401 || status == 403) return std::string(messages::sample_link_expired);
  if (status == 404 || status == 503) return std::string(messages::sample_not_ready);
  return std::string(messages::sample_status_failed_start) + std::to_string(status) +
         std::string(messages::sample_status_failed_end);
}

core::Result<std::unique_ptr<ByteStream>> CloudSampleFetcher::fetch(const Clip& clip) {
  std::optional<std::string> token;
  // The strong reference ends with this statement, so the worker is not kept alive during the
  // download. A worker that is gone and one without a token get the same message.
  if (const auto cloud = cloud_.lock()) token = cloud->access_token();
  if (!token) return core::fail(messages::sample_not_linked);
  // The file name is pasted into the URL below, so all three fields must match one catalogue entry
  // before it is used.
  const bool known = std::any_of(catalogue_.begin(), catalogue_.end(), [&](const Clip& entry) {
    return entry.file == clip.file && entry.sha256 == clip.sha256 && entry.bytes == clip.bytes;
  });
  if (!known) return core::fail(messages::sample_not_in_catalogue);

  network::https::ClientSettings settings;
  settings.timeouts.connect = std::chrono::seconds(8);
  settings.timeouts.total = std::chrono::seconds(90);
  const network::https::Client client(network::gateway::http_client(std::move(settings), false, false));
  std::optional<std::string> refusal;
  const network::https::Request request{
      .method = "GET",
      .url = std::string(core::maker_origin) + "/api/bandapp/v1/samples/" + clip.file,
      .headers = {{"Authorization", "Bearer " + *token}, {"Accept", "audio/wav"}, {"Accept-Encoding", "identity"}},
      .on_head =
          [&](const network::https::Response& head) {
            refusal = head_refusal(head, clip.bytes);
            return !refusal;
          },
  };
  auto reply = client.open(request);
  // Checked before `reply`, otherwise a refused status or size would be reported as a lost
  // connection.
  if (refusal) return core::fail(*refusal);
  if (!reply) return core::fail(messages::sample_no_connection);
  return std::unique_ptr<ByteStream>(std::make_unique<BodyStream>(std::move(*reply)));
}

}  // namespace app
