#pragma once
// The floor that saving a library is measured against: the same bytes
// written plainly, fsynced and renamed into place, in a folder of the
// bench's own below the system's temporary folder.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench {

// The bench's folders, removed when the bench ends: a run leaves several
// megabytes of libraries in each, and runs add up.
class BenchFolders {
 public:
  ~BenchFolders() {
    std::error_code ignored;
    for (const auto& folder : folders_) std::filesystem::remove_all(folder, ignored);
  }
  void keep(const std::filesystem::path& folder) { folders_.push_back(folder); }

 private:
  std::vector<std::filesystem::path> folders_;
};

inline std::string bench_folder(const std::string& name) {
  static BenchFolders folders;
  auto p = std::filesystem::temp_directory_path() / ("divadi-" + name + "-" + std::to_string(::getpid()));
  std::filesystem::create_directories(p);
  folders.keep(p);
  return p.string();
}

inline void plain_write(const std::string& folder, const std::string& text) {
  const std::string tmp = folder + "/plain.tmp";
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  benchmark::DoNotOptimize(::write(fd, text.data(), text.size()));
  ::fsync(fd);
  ::close(fd);
  std::rename(tmp.c_str(), (folder + "/plain.json").c_str());
}

// The same with the folder flushed after the rename, as a replacement that
// must survive a power loss does it.
inline void plain_durable_write(const std::string& folder, const std::string& text) {
  plain_write(folder, text);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  ::fsync(fd);
  ::close(fd);
}

// Mean wall time of `runs` calls, for the ratio counters.
template <class F>
double seconds_per_run(F f, int runs = 5) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

// The median over `pairs` of how many times `floor` one call of `f` takes,
// each pair run back to back so that both meet the same moment of a noisy
// machine; which of the two goes first alternates. `untimed` runs after each
// call of `f`, outside the clock: for the bench's own clearing up, such as
// freeing a library that the program would have kept.
template <class F, class Floor, class Untimed>
double median_ratio(F f, Floor floor, int pairs, Untimed untimed) {
  std::vector<double> ratios;
  for (int i = 0; i < pairs; ++i) {
    double ours = 0;
    double plain = 0;
    if (i % 2 == 0) {
      ours = seconds_per_run(f, 1);
      untimed();
      plain = seconds_per_run(floor, 1);
    } else {
      plain = seconds_per_run(floor, 1);
      ours = seconds_per_run(f, 1);
      untimed();
    }
    ratios.push_back(ours / plain);
  }
  std::nth_element(ratios.begin(), ratios.begin() + pairs / 2, ratios.end());
  return ratios[pairs / 2];
}

template <class F, class Floor>
double median_ratio(F f, Floor floor, int pairs = 15) {
  return median_ratio(f, floor, pairs, [] {});
}

}  // namespace bench
