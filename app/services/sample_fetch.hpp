#pragma once
// The sample download's fetcher: one authenticated GET per sample at the web
// service, through the gateway proxy, with the answer turned into a Dutch
// message or the file's bytes.
//
// It holds the cloud worker only weakly (it neither keeps it alive nor
// stops its shutdown) and asks it for the device token per fetch. Only the
// catalogue's own samples (same file, digest and size) are asked for. The
// body is handed over as it arrives, never held whole: the caller writes it
// to its file and checks its size and digest there.
//
// Thread rule: `fetch` runs on the output's download thread and blocks until
// the answer's head is in; the stream's reads block until bytes arrive (at
// most 8 s to connect, 90 s for the whole answer).

#include <memory>
#include <vector>

#include "app/services/cloud_worker.hpp"
#include "network/https/client.hpp"
#include "output/local_audio/local_audio.hpp"

namespace app {

class CloudSampleFetcher final : public output::local_audio::SampleFetcher {
 public:
  CloudSampleFetcher(std::weak_ptr<CloudWorker> cloud, std::vector<output::local_audio::Clip> catalogue)
      : cloud_(std::move(cloud)), catalogue_(std::move(catalogue)) {}
  [[nodiscard]] core::Result<std::unique_ptr<output::local_audio::ByteStream>> fetch(
      const output::local_audio::Clip& clip) override;

 private:
  std::weak_ptr<CloudWorker> cloud_;
  std::vector<output::local_audio::Clip> catalogue_;
};

// The user message of a sample answer's status; none for 200.
[[nodiscard]] std::optional<std::string> sample_status_message(long status);

}  // namespace app
