// The download run: one thread that goes through the catalogue, keeps
// every file that is already intact and fetches the others. A file takes
// its final name only after its size and digest passed, so a failed run
// never destroys a valid sample.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>

#include "core/crypto/sha256.hpp"
#include "output/local_audio/local_audio.hpp"
#include "output/routes/messages.hpp"

namespace output::local_audio {
namespace {

namespace msg = messages;
using StopText = std::optional<std::string>;

// The most that is asked of the stream at once, and so the most that arrives between two looks at
// a stop.
constexpr std::size_t block_bytes = 65'536;
constexpr std::string_view thread_name = "divadi-download";
static_assert(thread_name.size() <= 15, "Linux keeps 15 bytes of a thread name");

// In this file a StopText holds the reason a step ended the run; an empty optional means that it
// succeeded.
StopText stop(std::string_view text) { return std::string(text); }

// Ends a run on every way out of it, a thrown one included: without it, a
// run that left early would keep `busy` set and refuse every later run
// until the program restarts.
class RunEnd {
 public:
  explicit RunEnd(LocalAudio& audio) : audio_(audio) {}
  RunEnd(const RunEnd&) = delete;
  RunEnd& operator=(const RunEnd&) = delete;
  ~RunEnd() {
    // `busy` and the error change under one lock, so a reader of the store never sees a failed run
    // as over without its reason. With no text the error stays as start_download cleared it.
    auto store = audio_.store.lock();
    store->busy = false;
    if (text) store->error = *text;
  }
  StopText text;

 private:
  LocalAudio& audio_;
};

// The temporary file of one entry, removed unless it took its final name.
class PartFile {
 public:
  explicit PartFile(std::string path) : path_(std::move(path)) {}
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;
  ~PartFile() {
    close();
    // Only a file this object created is removed. If create failed because the name was taken, the
    // file there belongs to something else.
    if (!kept_ && created_) ::unlink(path_.c_str());
  }
  [[nodiscard]] bool create() {
    // O_EXCL makes an existing name an error instead of opening it, and O_NOFOLLOW refuses a link.
    // The file is readable and writable by its owner alone.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    created_ = fd_ >= 0;
    return created_;
  }
  [[nodiscard]] bool write_all(std::string_view bytes) {
    while (!bytes.empty()) {
      // A write may take only part of the bytes: if 40,000 of 65,536 are taken, the loop goes on
      // with the other 25,536. An interrupted call is repeated, and a result of 0 counts as
      // failure so that the loop cannot spin.
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  [[nodiscard]] bool sync_and_close() {
    const bool synced = ::fsync(fd_) == 0;
    // close stands first so that it runs even when the sync failed. Success needs both, since
    // either can report a lost write.
    return close() && synced;
  }
  [[nodiscard]] bool move_to(const std::string& final_path) {
    // Both names lie in the same folder, so the rename moves no data. `kept_` then stops the
    // destructor from unlinking.
    kept_ = ::rename(path_.c_str(), final_path.c_str()) == 0;
    return kept_;
  }

 private:
  bool close() {
    if (fd_ < 0) return true;
    const bool closed = ::close(fd_) == 0;
    // Cleared even when closing failed, so the destructor cannot close the number again after
    // another file has received it.
    fd_ = -1;
    return closed;
  }

  std::string path_;
  int fd_ = -1;
  bool created_ = false;
  bool kept_ = false;
};

// The random part gives each attempt its own name, so a file left by a killed process does not
// block the next one.
std::string part_name(LocalAudio& audio, const Clip& clip) {
  return audio.folder + "/." + clip.file + "-" + core::text::random_uuid_text(audio.inputs) + ".part";
}

// Any change of the counter since the run began means stop, so nothing has to be reset before a
// later run.
bool stopped(const LocalAudio& audio, std::uint64_t generation) { return audio.stop_generation.load() != generation; }

// Copies the stream into `part`, hashing as it goes; the digest, or why not.
core::Expected<std::string, std::string> copy_stream(LocalAudio& audio, ByteStream& stream, PartFile& part,
                                                     const Clip& clip, std::uint64_t generation) {
  core::crypto::Sha256 hash;
  std::uint64_t total = 0;
  std::array<char, block_bytes> block;
  for (;;) {
    if (stopped(audio, generation)) return core::unexpected(std::string(msg::stopped_in_file));
    const auto n = stream.read(block);
    if (!n) return core::unexpected(std::string(msg::download_interrupted));
    if (*n == 0) break;
    total += *n;
    // Tested before the write, so the part never grows past the expected size. For a clip of
    // 100,000 bytes, a block of 65,536 is written, but a following one of 40,000 makes 105,536 and
    // is refused.
    if (total > clip.bytes) return core::unexpected(std::string(msg::sample_too_large));
    const std::string_view bytes(block.data(), *n);
    if (!part.write_all(bytes)) return core::unexpected(std::string(msg::sample_write_failed));
    hash.update(bytes);
    // Counts only blocks that were written. It is atomic, so progress can be read without the
    // store's lock.
    audio.received_bytes.fetch_add(*n);
  }
  if (!part.sync_and_close()) return core::unexpected(std::string(msg::sample_not_synced));
  // Too many bytes were refused in the loop, so this catches a stream that ended early.
  if (total != clip.bytes) return core::unexpected(std::string(msg::sample_check_failed));
  return core::crypto::to_hex(hash.finish());
}

// Fetches before creating the part, so a failed request leaves no file. Every return after that
// removes the part through its destructor, except when the rename succeeded.
StopText fetch_clip(LocalAudio& audio, SampleFetcher& fetcher, const Clip& clip, std::uint64_t generation) {
  const std::string final_path = audio.folder + "/" + clip.file;
  PartFile part(part_name(audio, clip));
  auto stream = fetcher.fetch(clip);
  if (!stream) return stream.error().message;
  if (!part.create()) return stop(msg::no_room);
  auto digest = copy_stream(audio, **stream, part, clip, generation);
  if (!digest) return digest.error();
  if (*digest != clip.sha256) return stop(msg::sample_check_failed);
  std::error_code ec;
  // Reached only after the new file passed its check, and only for a file that `run` found not
  // intact, so no intact sample is removed.
  if (std::filesystem::exists(final_path, ec) && !std::filesystem::remove(final_path, ec))
    return stop(msg::damaged_not_replaced);
  // A missing file is no error for `exists`; `ec` is set here only when the path could not be
  // examined.
  if (ec) return stop(msg::damaged_not_replaced);
  if (!part.move_to(final_path)) return stop(msg::sample_not_kept);
  return std::nullopt;
}

StopText check_folder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (ec) return stop(msg::folder_not_made);
  struct stat info {};
  // lstat describes the folder entry itself, where stat would follow a link and hide it from the
  // next test.
  if (::lstat(folder.c_str(), &info) != 0) return stop(msg::sample_folder_missing);
  if (S_ISLNK(info.st_mode)) return stop(msg::folder_is_link);
  return std::nullopt;
}

// Goes through the catalogue in order and ends at the first failure. Files finished before that
// stay in `saved`, and a later run finds them intact and does not fetch them again.
StopText run(LocalAudio& audio, SampleFetcher& fetcher, std::uint64_t generation) {
  if (auto failed = check_folder(audio.folder)) return failed;
  for (const Clip& clip : audio.catalogue) {
    if (stopped(audio, generation)) return stop(msg::stopped_between_files);
    if (!verify_sample_file(audio.folder + "/" + clip.file, clip))
      if (auto failed = fetch_clip(audio, fetcher, clip, generation)) return failed;
    // Taken only after the slow checking and fetching, and released at the end of each round, so
    // readers of the store do not wait for a download.
    auto store = audio.store.lock();
    store->saved.insert(clip.file);
    ++store->done;
  }
  return std::nullopt;
}

void download_worker(const std::shared_ptr<LocalAudio>& audio, const std::shared_ptr<SampleFetcher>& fetcher,
                     std::uint64_t generation) {
  // Declared outside the try block, so its destructor runs after `text` has been set on either
  // path.
  RunEnd end(*audio);
  try {
    end.text = run(*audio, *fetcher, generation);
  } catch (...) {
    // A thread must not end by an exception; the run is over all the same.
    end.text = std::string(msg::download_interrupted);
  }
}

}  // namespace

// Everything that can refuse is tested before `busy` is set, because from then on each way out
// must clear it. Each lock on the player, fetcher and store is released before the next is taken.
core::Result<void> start_download(const std::shared_ptr<LocalAudio>& audio) {
  {
    auto player = audio->player.lock();
    if (player.poisoned()) return core::fail(std::string(msg::audio_busy));
    if (!*player) return core::fail(std::string(msg::download_android_only));
  }
  std::shared_ptr<SampleFetcher> fetcher;
  {
    auto slot = audio->fetcher.lock();
    if (slot.poisoned()) return core::fail(std::string(msg::download_busy));
    if (!*slot) return core::fail(std::string(msg::no_fetcher));
    // The run holds its own reference, so the fetcher lives until the run ends even if the slot is
    // given another.
    fetcher = *slot;
  }
  {
    auto store = audio->store.lock();
    if (store.poisoned()) return core::fail(std::string(msg::download_busy));
    // Test and set happen under one lock, so two calls at once cannot both start a run.
    if (store->busy) return core::fail(std::string(msg::already_fetching));
    store->busy = true;
    store->done = 0;
    store->error.clear();
  }
  audio->received_bytes.store(0);
  // Read before the thread starts, so a stop that comes before its first instruction still ends
  // the run.
  const std::uint64_t generation = audio->stop_generation.load();
  auto slot = audio->download_thread.lock();
  slot->reset();  // the last run's thread, which has ended its run already
  auto thread = platform::OwnedThread::start(
      thread_name, [audio, fetcher = std::move(fetcher), generation] { download_worker(audio, fetcher, generation); });
  if (!thread) {
    // No worker ran, so no RunEnd will clear the flag.
    audio->store.lock()->busy = false;
    return core::fail(std::string(msg::download_not_started));
  }
  slot->emplace(std::move(*thread));
  return core::ok();
}

// Waits without asking the run to stop. The slot's lock is held meanwhile, so a new start waits at
// the same lock; the worker never takes it and can finish.
void join_download(LocalAudio& audio, std::chrono::milliseconds limit) {
  auto slot = audio.download_thread.lock();
  if (*slot) (*slot)->join_for(limit);
}

}  // namespace output::local_audio
