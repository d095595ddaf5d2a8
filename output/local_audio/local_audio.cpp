/*
 * Checks which built-in samples are on disk and reports the state of samples, player and download
 * as JSON. Opening a record hashes each catalogue file once; later status calls read the resulting
 * `saved` set and not the disk. Failures come in two kinds: a poisoned lock refuses the whole
 * call, while a player's own failure becomes part of a normal answer.
 */
#include "output/local_audio/local_audio.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>

#include "core/crypto/sha256.hpp"
#include "output/routes/messages.hpp"
#include "output/state/view_lookup.hpp"

namespace output::local_audio {
namespace {

namespace msg = messages;
using core::json::Value;

core::Unexpected<core::Failure> refuse(std::string_view message) { return core::fail(std::string(message)); }

// The members callers rely on, all false, so they can read them without a player.
Value silent_player() { return {{"available", false}, {"playing", false}, {"busy", false}}; }

// The whole file through SHA-256 in blocks of 64 KiB; none on a read error.
std::optional<std::string> file_digest(int fd) {
  core::crypto::Sha256 hash;
  std::array<char, 65'536> block;
  for (;;) {
    const ssize_t n = ::read(fd, block.data(), block.size());
    // A signal can interrupt the read before any data came; trying again keeps the digest
    // complete.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return core::crypto::to_hex(hash.finish());
    hash.update(std::string_view(block.data(), static_cast<std::size_t>(n)));
  }
}

}  // namespace

std::shared_ptr<LocalAudio> open_local_audio(std::vector<Clip> catalogue, std::string folder,
                                             core::text::PlatformInputs& inputs) {
  auto audio = std::make_shared<LocalAudio>(std::move(catalogue), std::move(folder), inputs);
  auto store = audio->store.lock();
  // A missing or damaged file is no error here; it stays out of `saved`.
  for (const Clip& clip : audio->catalogue)
    if (verify_sample_file(audio->folder + "/" + clip.file, clip)) store->saved.insert(clip.file);
  return audio;
}

// For example, "/data/output.json" gives "/data/samples", and a bare "output.json" gives the
// relative "samples".
std::string sample_folder_of(const std::string& config_path) {
  return (std::filesystem::path(config_path).parent_path() / "samples").string();
}

bool verify_sample_file(const std::string& path, const Clip& clip) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  // Comparing sizes first spares hashing a file that cannot match.
  if (static_cast<std::uint64_t>(info.st_size) != clip.bytes) return false;
  // O_NOFOLLOW repeats the link check, since the path may have changed after `lstat`.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const auto digest = file_digest(fd);
  ::close(fd);
  // The comparison is of text, so the catalogue must spell digests as `to_hex` does.
  return digest && *digest == clip.sha256;
}

void install_sample_fetcher(LocalAudio& audio, std::shared_ptr<SampleFetcher> fetcher) {
  auto slot = audio.fetcher.lock();
  *slot = std::move(fetcher);
}

// A null `player` empties the slot, after which the status reads as unavailable.
void install_audio_player(LocalAudio& audio, std::shared_ptr<AudioPlayer> player) {
  auto slot = audio.player.lock();
  *slot = std::move(player);
}

core::Result<Value> player_status(LocalAudio& audio) {
  auto slot = audio.player.lock();
  if (slot.poisoned()) return refuse(msg::audio_control_busy);
  if (!*slot) return silent_player();
  auto status = (*slot)->status();
  if (status) return std::move(status).value();
  // The failure travels as "error" inside a successful result, so `samples_status` can still list
  // the files.
  Value failed = silent_player();
  failed["error"] = status.error().message;
  return failed;
}

core::Result<Value> samples_status(LocalAudio& audio) {
  // The player lock is released on return, before the store lock is taken below.
  CORE_TRY(Value player, player_status(audio));
  const bool supported = is_true(player, "available");
  auto store = audio.store.lock();
  if (store.poisoned()) return refuse(msg::sample_store_busy);
  Value files = Value::array();
  for (const Clip& clip : audio.catalogue)
    files.push_back({{"file", clip.file},
                     {"label", clip.label},
                     {"bytes", clip.bytes},
                     {"saved", store->saved.contains(clip.file)}});
  Value download = {{"busy", store->busy},
                    {"done", store->done},
                    {"total", audio.catalogue.size()},
                    {"bytes", audio.received_bytes.load()},
                    {"error", store->error}};
  return Value{{"supported", supported},
               {"player", std::move(player)},
               {"download", std::move(download)},
               {"files", std::move(files)}};
}

core::Result<void> stop_player(LocalAudio& audio) {
  auto hold = audio.audio.lock();
  if (hold.poisoned()) return refuse(msg::audio_busy);
  auto slot = audio.player.lock();
  if (slot.poisoned()) return refuse(msg::audio_busy);
  // With no player there is nothing to stop, which counts as success.
  if (!*slot) return core::ok();
  return (*slot)->stop();
}

}  // namespace output::local_audio
