// Song import costs: an import of 200 and of 2,000 songs into a library that
// holds as many, half of the entries updating a song and half creating one.
// The ratio counter says how many times the larger import costs; work that
// grows with entries times library size would show as a ratio near 100.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/store_fixture.hpp"
#include "core/library/save.hpp"
#include "core/library/song_import.hpp"

namespace {

using Clock = std::chrono::steady_clock;

class BenchInputs : public core::text::PlatformInputs {
 public:
  core::text::Uuid random_bytes() override {
    core::text::Uuid bytes{};
    ++draws_;
    for (std::size_t i = 0; i < 8; ++i) bytes[15 - i] = static_cast<std::uint8_t>(draws_ >> (8 * i));
    return bytes;
  }
  std::uint64_t wall_clock_ms() override { return bench::base_clock + 10'000'000; }

 private:
  std::uint64_t draws_ = 0;
};

core::library::LibraryState library_of(int songs) {
  core::library::LibraryState state{core::library::first_start_document("pc-1"), "", true};
  state.document.store = bench::song_store(songs, 100);
  return state;
}

// Even entries name songs of the library (titles of bench::song_value),
// odd ones new titles.
core::json::Value import_body(int songs) {
  auto list = core::json::Value::array();
  for (int i = 0; i < songs; ++i) {
    const std::string title = i % 2 == 0 ? "Nummer " + std::to_string(i) + " versie 0" : "Nieuw " + std::to_string(i);
    list.push_back(core::json::Value{{"title", title}, {"lyrics", "Tekst " + std::to_string(i)}});
  }
  return core::json::Value{{"songs", std::move(list)}};
}

double timed_import(const core::library::LibraryState& library, const core::json::Value& body) {
  auto state = library;
  BenchInputs inputs;
  const auto start = Clock::now();
  auto reply = core::library::import_songs(state, body, inputs);
  const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!reply.ok()) std::abort();
  benchmark::DoNotOptimize(reply);
  return seconds;
}

double mean_import_seconds(int songs, int runs) {
  const auto library = library_of(songs);
  const auto body = import_body(songs);
  double total = 0;
  for (int i = 0; i < runs; ++i) total += timed_import(library, body);
  return total / runs;
}

void BM_ImportSongs(benchmark::State& state) {
  const int songs = static_cast<int>(state.range(0));
  const auto library = library_of(songs);
  const auto body = import_body(songs);
  for (auto _ : state) state.SetIterationTime(timed_import(library, body));
  state.counters["songs"] = songs;
  if (songs == 2'000) state.counters["ratio"] = mean_import_seconds(2'000, 5) / mean_import_seconds(200, 50);
}

}  // namespace

BENCHMARK(BM_ImportSongs)->Arg(200)->Arg(2'000)->UseManualTime()->Unit(benchmark::kMillisecond);
