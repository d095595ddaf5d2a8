#pragma once
// A player and a fetcher that tests steer, and a small catalogue of files
// whose content tests know.

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/crypto/sha256.hpp"
#include "output/local_audio/local_audio.hpp"

namespace output::testing {

using local_audio::Clip;

// The content of test clip `n`: `size` bytes of one letter.
inline std::string clip_content(int n, std::size_t size = 100'000) {
  return std::string(size, static_cast<char>('a' + n));
}

inline Clip test_clip(int n, std::size_t size = 100'000) {
  return {"ZVS_TEST0" + std::to_string(n) + ".wav", "Sample " + std::to_string(n), size,
          core::crypto::sha256_hex(clip_content(n, size))};
}

inline std::vector<Clip> test_catalogue(int count = 3) {
  std::vector<Clip> clips;
  for (int n = 1; n <= count; ++n) clips.push_back(test_clip(n));
  return clips;
}

// Yields `content` in reads of at most 30,000 bytes; `before_read` runs
// before each read and may fail it, `at_end` when the end is read.
class TextStream final : public local_audio::ByteStream {
 public:
  TextStream(std::string content, std::function<bool()> before_read, std::function<void()> at_end)
      : content_(std::move(content)), before_read_(std::move(before_read)), at_end_(std::move(at_end)) {}
  core::Result<std::size_t> read(std::span<char> buffer) override {
    if (before_read_ && !before_read_()) return core::fail("lezen mislukt");
    const std::size_t n = std::min({buffer.size(), content_.size() - at_, std::size_t{30'000}});
    std::copy_n(content_.data() + at_, n, buffer.data());
    at_ += n;
    if (n == 0 && at_end_) at_end_();
    return n;
  }

 private:
  std::string content_;
  std::function<bool()> before_read_;
  std::function<void()> at_end_;
  std::size_t at_ = 0;
};

// Serves each file name's content from `files`; an absent name is refused
// with "niet gevonden". Counts its fetches.
class FakeFetcher final : public local_audio::SampleFetcher {
 public:
  std::map<std::string, std::string> files;
  std::function<bool()> before_read;  // runs before every read of every stream
  std::function<void(const Clip&)> on_fetch;
  std::function<void(const Clip&)> on_end;  // a stream of the clip read to its end
  core::Result<std::unique_ptr<local_audio::ByteStream>> fetch(const Clip& clip) override {
    {
      std::lock_guard lock(mutex_);
      fetched_.push_back(clip.file);
    }
    if (on_fetch) on_fetch(clip);
    const auto it = files.find(clip.file);
    if (it == files.end()) return core::fail("niet gevonden");
    std::function<void()> at_end;
    if (on_end) at_end = [this, clip] { on_end(clip); };
    return std::unique_ptr<local_audio::ByteStream>(std::make_unique<TextStream>(it->second, before_read, at_end));
  }
  std::vector<std::string> fetched() {
    std::lock_guard lock(mutex_);
    return fetched_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> fetched_;
};

class FakePlayer final : public local_audio::AudioPlayer {
 public:
  core::Result<core::json::Value> status_reply =
      core::json::Value{{"available", true}, {"playing", false}, {"busy", false}, {"volume", 7}};
  std::vector<std::pair<std::string, std::string>> plays;  // path, label
  int stops = 0;
  core::Result<core::json::Value> status() override { return status_reply; }
  core::Result<core::json::Value> play(const std::string& path, const std::string& label) override {
    plays.emplace_back(path, label);
    return core::json::Value{{"started", label}};
  }
  core::Result<void> stop() override {
    ++stops;
    return core::ok();
  }
};

}  // namespace output::testing
