#include "app/services/sample_fetch.hpp"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/maker_origin.hpp"
#include "network/gateway/http_client.hpp"

namespace app {
namespace {

using output::local_audio::ByteStream;
using output::local_audio::Clip;

constexpr std::string_view not_linked =
    "Koppel dit toestel eerst aan de online DIVADI-bibliotheek om samples op te halen";
constexpr std::string_view no_connection =
    "Geen verbinding met de samplebibliotheek. Opgeslagen samples blijven offline werken.";

class BodyStream final : public ByteStream {
 public:
  explicit BodyStream(std::string body) : body_(std::move(body)) {}
  core::Result<std::size_t> read(std::span<char> buffer) override {
    const std::size_t n = std::min(buffer.size(), body_.size() - at_);
    std::memcpy(buffer.data(), body_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string body_;
  std::size_t at_ = 0;
};

std::optional<std::uint64_t> stated_length(const network::https::Response& response) {
  const auto text = response.header("Content-Length");
  if (!text) return std::nullopt;
  std::uint64_t length = 0;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
  if (error != std::errc() || end != text->data() + text->size()) return std::nullopt;
  return length;
}

}  // namespace

std::optional<std::string> sample_status_message(long status) {
  if (status == 200) return std::nullopt;
  if (status == 401 || status == 403)
    return "De online koppeling is verlopen of ingetrokken. Koppel dit toestel opnieuw; opgeslagen samples blijven "
           "beschikbaar.";
  if (status == 404 || status == 503)
    return "Dit sample staat nog niet klaar op de website; bewaarde samples blijven beschikbaar.";
  return "Sample ophalen mislukt (HTTP " + std::to_string(status) + "); bewaarde samples blijven beschikbaar.";
}

core::Result<std::unique_ptr<ByteStream>> CloudSampleFetcher::fetch(const Clip& clip) {
  std::optional<std::string> token;
  if (const auto cloud = cloud_.lock()) token = cloud->access_token();
  if (!token) return core::fail(not_linked);
  const bool known = std::any_of(catalogue_.begin(), catalogue_.end(), [&](const Clip& entry) {
    return entry.file == clip.file && entry.sha256 == clip.sha256 && entry.bytes == clip.bytes;
  });
  if (!known) return core::fail("Onbekend samplebestand");

  network::https::ClientSettings settings;
  settings.timeouts.connect = std::chrono::seconds(8);
  settings.timeouts.total = std::chrono::seconds(90);
  settings.reply_limit = clip.bytes;
  const network::https::Client client(network::gateway::http_client(std::move(settings), false, false));
  const network::https::Request request{
      "GET",
      std::string(core::maker_origin) + "/api/bandapp/v1/samples/" + clip.file,
      {{"Authorization", "Bearer " + *token}, {"Accept", "audio/wav"}, {"Accept-Encoding", "identity"}},
      {},
      {}};
  auto reply = client.send(request);
  if (!reply) return core::fail(no_connection);
  if (const auto message = sample_status_message(reply->status)) return core::fail(*message);
  const auto length = stated_length(*reply);
  if (length && *length != clip.bytes) return core::fail("Samplegrootte wijkt af; bestand niet opgeslagen");
  return std::unique_ptr<ByteStream>(std::make_unique<BodyStream>(std::move(reply->body)));
}

}  // namespace app
