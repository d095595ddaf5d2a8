#include "output/local_audio/local_audio.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/tests/fake_platform_inputs.hpp"
#include "output/routes/messages.hpp"
#include "output/tests/device_audio_fakes.hpp"
#include "output/tests/temp_folder.hpp"

namespace output::local_audio {
namespace {

namespace fs = std::filesystem;
namespace msg = messages;
using core::json::Value;
using output::testing::clip_content;
using output::testing::FakeFetcher;
using output::testing::FakePlayer;
using output::testing::test_catalogue;
using output::testing::test_clip;

class DeviceAudio : public output::testing::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    folder_ = path("samples");
  }
  std::shared_ptr<LocalAudio> open(bool with_player = true) {
    auto audio = open_local_audio(test_catalogue(), folder_, inputs_);
    if (with_player) install_audio_player(*audio, player_);
    install_sample_fetcher(*audio, fetcher_);
    return audio;
  }
  void serve_all() {
    for (int n = 1; n <= 3; ++n) fetcher_->files[test_clip(n).file] = clip_content(n);
  }
  void store(int n, const std::string& content) {
    fs::create_directories(folder_);
    write(folder_ + "/" + test_clip(n).file, content);
  }
  // The download member of the status once the run has ended.
  static Value finished(LocalAudio& audio) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
      auto status = samples_status(audio);
      EXPECT_TRUE(status.ok());
      if (!(*status)["download"]["busy"].get<bool>() || std::chrono::steady_clock::now() > deadline)
        return (*status)["download"];
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::vector<std::string> part_files() const {
    std::vector<std::string> parts;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder_, ec))
      if (entry.path().filename().string().ends_with(".part")) parts.push_back(entry.path().string());
    return parts;
  }
  static std::set<std::string> saved(LocalAudio& audio) { return audio.store.lock()->saved; }

  std::string folder_;
  core::testing::FakeInputs inputs_;
  std::shared_ptr<FakePlayer> player_ = std::make_shared<FakePlayer>();
  std::shared_ptr<FakeFetcher> fetcher_ = std::make_shared<FakeFetcher>();
};

// A file passes only when it is itself a regular file of the clip's exact
// size and digest: a link, a folder, another size or content never does,
// and neither does a digest written in upper case.
TEST_F(DeviceAudio, SampleCheck) {
  const Clip clip = test_clip(1);
  store(1, clip_content(1));
  const std::string good = folder_ + "/" + clip.file;
  fs::create_symlink(good, folder_ + "/link.wav");
  fs::create_directory(folder_ + "/dir.wav");
  write(folder_ + "/short.wav", clip_content(1).substr(1));
  write(folder_ + "/other.wav", clip_content(2));
  Clip upper = clip;
  std::transform(upper.sha256.begin(), upper.sha256.end(), upper.sha256.begin(), ::toupper);
  const std::tuple<std::string, Clip, bool> cases[] = {
      {good, clip, true},
      {folder_ + "/link.wav", clip, false},
      {folder_ + "/dir.wav", clip, false},
      {folder_ + "/short.wav", clip, false},
      {folder_ + "/other.wav", clip, false},
      {folder_ + "/missing.wav", clip, false},
      {good, upper, false},
  };
  for (const auto& [file, entry, passes] : cases) EXPECT_EQ(verify_sample_file(file, entry), passes) << file;
}

// At start only the intact files count as saved; without a player the
// status says device audio is not supported.
TEST_F(DeviceAudio, StatusWithoutPlayer) {
  store(1, clip_content(1));
  store(2, "beschadigd");
  auto audio = open(false);
  const auto status = samples_status(*audio);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ((*status)["supported"], false);
  EXPECT_EQ((*status)["player"], (Value{{"available", false}, {"playing", false}, {"busy", false}}));
  EXPECT_EQ((*status)["download"], (Value{{"busy", false}, {"done", 0}, {"total", 3}, {"bytes", 0}, {"error", ""}}));
  ASSERT_EQ((*status)["files"].size(), 3u);
  EXPECT_EQ((*status)["files"][0],
            (Value{{"file", test_clip(1).file}, {"label", "Sample 1"}, {"bytes", 100'000}, {"saved", true}}));
  EXPECT_EQ((*status)["files"][1]["saved"], false);
  // Without a player nothing downloads, fetcher or not, and a stop is no error.
  const auto refused = start_download(audio);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, msg::download_android_only);
  EXPECT_TRUE(stop_player(*audio).ok());
  EXPECT_TRUE(fetcher_->fetched().empty());
}

// A player whose status fails is reported unavailable with its text.
TEST_F(DeviceAudio, FailingPlayerStatus) {
  auto audio = open();
  player_->status_reply = core::fail("geen geluid");
  const auto status = samples_status(*audio);
  ASSERT_TRUE(status.ok());
  EXPECT_EQ((*status)["supported"], false);
  EXPECT_EQ((*status)["player"],
            (Value{{"available", false}, {"playing", false}, {"busy", false}, {"error", "geen geluid"}}));
}

// A run fetches what is missing or damaged, keeps what is intact, and
// replaces a damaged file only with one that passed both checks.
TEST_F(DeviceAudio, DownloadFetchesOnlyWhatIsMissing) {
  store(1, clip_content(1));
  store(2, clip_content(3, 100'000));  // right size, other content
  serve_all();
  auto audio = open();
  ASSERT_TRUE(start_download(audio).ok());
  const Value download = finished(*audio);
  EXPECT_EQ(download, (Value{{"busy", false}, {"done", 3}, {"total", 3}, {"bytes", 200'000}, {"error", ""}}));
  EXPECT_EQ(fetcher_->fetched(), (std::vector<std::string>{test_clip(2).file, test_clip(3).file}));
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(slurp(folder_ + "/" + test_clip(n).file) == clip_content(n)) << n;
  EXPECT_EQ(saved(*audio).size(), 3u);
  EXPECT_TRUE(part_files().empty());

  // Everything present: the next run fetches nothing.
  ASSERT_TRUE(start_download(audio).ok());
  EXPECT_EQ(finished(*audio), (Value{{"busy", false}, {"done", 3}, {"total", 3}, {"bytes", 0}, {"error", ""}}));
  EXPECT_EQ(fetcher_->fetched().size(), 2u);
}

// Every stop of a run leaves its text, no partial file, the valid samples
// stored before it, and the old file in place when the new one failed.
TEST_F(DeviceAudio, DownloadStops) {
  struct Case {
    const char* name;
    std::function<void(FakeFetcher&, LocalAudio&)> arrange;
    std::string_view error;
  };
  const Case cases[] = {
      {"longer stream", [](FakeFetcher& f, LocalAudio&) { f.files[test_clip(2).file] = clip_content(2) + "x"; },
       msg::sample_too_large},
      {"shorter stream", [](FakeFetcher& f, LocalAudio&) { f.files[test_clip(2).file] = clip_content(2, 99'999); },
       msg::sample_check_failed},
      {"other content", [](FakeFetcher& f, LocalAudio&) { f.files[test_clip(2).file] = clip_content(4); },
       msg::sample_check_failed},
      {"fetcher refuses", [](FakeFetcher& f, LocalAudio&) { f.files.erase(test_clip(2).file); }, "niet gevonden"},
      {"read fails",
       [](FakeFetcher& f, LocalAudio&) {
         // Five reads a file: the first read of the second file fails.
         f.before_read = [reads = std::make_shared<int>(0)] { return ++*reads != 6; };
       },
       msg::download_interrupted},
      {"stopped inside a file",
       [](FakeFetcher& f, LocalAudio& audio) {
         f.before_read = [&audio, reads = std::make_shared<int>(0)] {
           if (++*reads == 7) audio.stop_generation.fetch_add(1);
           return true;
         };
       },
       msg::stopped_in_file},
      {"stopped between files",
       [](FakeFetcher& f, LocalAudio& audio) {
         f.on_end = [&audio](const Clip& clip) {
           if (clip.file == test_clip(2).file) audio.stop_generation.fetch_add(1);
         };
       },
       msg::stopped_between_files},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_);
    store(2, "alt");
    fetcher_ = std::make_shared<FakeFetcher>();
    serve_all();
    auto audio = open();
    c.arrange(*fetcher_, *audio);
    ASSERT_TRUE(start_download(audio).ok());
    const Value download = finished(*audio);
    EXPECT_EQ(download["error"], std::string(c.error));
    EXPECT_EQ(download["busy"], false);
    const bool second_stored = std::string_view(c.name) == "stopped between files";
    EXPECT_EQ(download["done"], second_stored ? 2 : 1);
    EXPECT_TRUE(part_files().empty());
    EXPECT_TRUE(slurp(folder_ + "/" + test_clip(1).file) == clip_content(1));
    EXPECT_TRUE(slurp(folder_ + "/" + test_clip(2).file) == (second_stored ? clip_content(2) : "alt"));
    EXPECT_EQ(fetcher_->fetched().size(), 2u);
  }
}

// A link in place of the sample folder ends the run before any fetch.
TEST_F(DeviceAudio, FolderLinkRefused) {
  fs::create_directories(path("elsewhere"));
  fs::create_directory_symlink(path("elsewhere"), folder_);
  serve_all();
  auto audio = open();
  ASSERT_TRUE(start_download(audio).ok());
  EXPECT_EQ(finished(*audio)["error"], msg::folder_is_link);
  EXPECT_TRUE(fetcher_->fetched().empty());
}

// A second start while a run is busy is refused and changes nothing; a run
// that ended by a fault still clears its busy mark, so the next start works.
TEST_F(DeviceAudio, BusyMarkAlwaysClears) {
  serve_all();
  auto audio = open();
  std::mutex gate;
  gate.lock();
  fetcher_->on_fetch = [&](const Clip&) {
    std::lock_guard wait(gate);
    throw std::runtime_error("kapot");
  };
  ASSERT_TRUE(start_download(audio).ok());
  const auto again = start_download(audio);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().message, msg::already_fetching);
  gate.unlock();
  EXPECT_EQ(finished(*audio)["error"], msg::download_interrupted);

  fetcher_->on_fetch = nullptr;
  ASSERT_TRUE(start_download(audio).ok());
  const Value download = finished(*audio);
  EXPECT_EQ(download["error"], "");
  EXPECT_EQ(download["done"], 3);
}

// With a player but no fetcher the download is refused.
TEST_F(DeviceAudio, NoFetcher) {
  auto audio = open_local_audio(test_catalogue(), folder_, inputs_);
  install_audio_player(*audio, player_);
  const auto refused = start_download(audio);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, msg::no_fetcher);
}

}  // namespace
}  // namespace output::local_audio
