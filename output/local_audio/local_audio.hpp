#pragma once
// Device audio: the built-in samples stored in the sample folder, the one
// download run that fetches what is missing, and the slot of the player
// that a platform audio layer may fill. This program fills no player, so
// device audio reports itself unavailable and refuses to download or play.
//
// Thread rule: any thread calls these operations. Lock order: the audio
// lock first, then the player lock or the store lock, never those two
// together; the fetcher lock alone. The player's `status` and `stop` run
// with the player lock held and must not call back into this record.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/text/platform_inputs.hpp"
#include "output/local_audio/catalogue.hpp"
#include "platform/threads/guarded.hpp"
#include "platform/threads/owned_thread.hpp"

namespace output::local_audio {

// The content of one fetched file. Reads may block.
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Fills up to `buffer.size()` bytes; 0 at the end of the content.
  [[nodiscard]] virtual core::Result<std::size_t> read(std::span<char> buffer) = 0;
};

class SampleFetcher {
 public:
  virtual ~SampleFetcher() = default;
  // The file's content, or the text that becomes the run's failure text.
  // Called with no lock held, on the download thread.
  [[nodiscard]] virtual core::Result<std::unique_ptr<ByteStream>> fetch(const Clip& clip) = 0;
};

class AudioPlayer {
 public:
  virtual ~AudioPlayer() = default;
  // An object whose "available", "playing" and "busy" callers read.
  [[nodiscard]] virtual core::Result<core::json::Value> status() = 0;
  [[nodiscard]] virtual core::Result<core::json::Value> play(const std::string& path, const std::string& label) = 0;
  [[nodiscard]] virtual core::Result<void> stop() = 0;
};

struct SampleStore {
  std::string error;            // the last run's failure text
  std::set<std::string> saved;  // files verified present
  std::uint64_t done = 0;       // entries completed in the current or last run
  bool busy = false;
};

struct LocalAudio {
  LocalAudio(std::vector<Clip> clips, std::string sample_folder, core::text::PlatformInputs& random)
      : catalogue(std::move(clips)), folder(std::move(sample_folder)), inputs(random) {}

  const std::vector<Clip> catalogue;
  const std::string folder;
  core::text::PlatformInputs& inputs;  // names of temporary files; outlives the record
  platform::Guarded<SampleStore> store;
  platform::Guarded<std::shared_ptr<AudioPlayer>> player;
  platform::Guarded<std::shared_ptr<SampleFetcher>> fetcher;
  std::atomic<std::uint64_t> stop_generation{0};  // raised to end a running download
  std::atomic<std::uint64_t> received_bytes{0};
  platform::Guarded<> audio;  // held for the whole of a play and of a stop
  // The last run's thread, joined when the next starts or by `join_download`.
  platform::Guarded<std::optional<platform::OwnedThread>> download_thread;
};

// The record of a sample folder, with `saved` holding every catalogue file
// that is there and intact.
[[nodiscard]] std::shared_ptr<LocalAudio> open_local_audio(std::vector<Clip> catalogue, std::string folder,
                                                           core::text::PlatformInputs& inputs);

// The folder of the samples: "samples" beside output.json.
[[nodiscard]] std::string sample_folder_of(const std::string& config_path);

// True when `path` itself (a link never counts) is a regular file of the
// clip's size and digest.
[[nodiscard]] bool verify_sample_file(const std::string& path, const Clip& clip);

void install_sample_fetcher(LocalAudio& audio, std::shared_ptr<SampleFetcher> fetcher);
// No platform layer of this program has a player; tests install their own.
void install_audio_player(LocalAudio& audio, std::shared_ptr<AudioPlayer> player);

// {"available", "playing", "busy"} and the player's own members;
// "Audiobediening bezet" when the player lock is poisoned.
[[nodiscard]] core::Result<core::json::Value> player_status(LocalAudio& audio);
// {"supported", "player", "download", "files"}.
[[nodiscard]] core::Result<core::json::Value> samples_status(LocalAudio& audio);
[[nodiscard]] core::Result<void> stop_player(LocalAudio& audio);

// Starts the download run on its own thread and returns at once; the
// outcome shows in the status document.
[[nodiscard]] core::Result<void> start_download(const std::shared_ptr<LocalAudio>& audio);

// Waits up to `limit` for the last run's thread to end (raise
// `stop_generation` first to end a running one) and joins it.
void join_download(LocalAudio& audio, std::chrono::milliseconds limit);

}  // namespace output::local_audio
