// Revision store costs: a commit on libraries of 500 and 5,000 songs (the
// ratio counter says how many times a commit on the larger one costs), a join
// and merge of two stores of 5,000 items forked on 1,000 of them, and reading
// and writing a store of about 6 MiB (bytes_per_second).

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/store_fixture.hpp"
#include "core/sync/merge.hpp"
#include "core/sync/store_check.hpp"
#include "core/sync/store_reader.hpp"

namespace {

using core::sync::Store;
using Clock = std::chrono::steady_clock;

constexpr std::size_t commit_lyrics = 600;

const Store& library_of(int songs) {
  static const Store small = bench::song_store(500, commit_lyrics);
  static const Store large = bench::song_store(5'000, commit_lyrics);
  return songs == 500 ? small : large;
}

// Seconds for one commit of a changed song on `store`; the song is put back
// afterwards, outside the measured time, so the store stays the same size.
double timed_commit(Store& store, int song, int version) {
  const auto key = bench::song_key(song);
  auto before = store.revisions().at(key);
  const auto heads = core::sync::item_heads(store.revisions(), key);
  auto value = bench::song_value(song, commit_lyrics, version);
  const auto start = Clock::now();
  auto id = core::sync::commit_change(store, key, "pc-1", std::move(value), heads, bench::base_clock + 10'000'000);
  const auto seconds = std::chrono::duration<double>(Clock::now() - start).count();
  benchmark::DoNotOptimize(id);
  store.set_item(key, std::move(before));
  return seconds;
}

double mean_commit_seconds(int songs, int commits) {
  Store store = library_of(songs);
  double total = 0;
  for (int i = 0; i < commits; ++i) total += timed_commit(store, (i * 37) % songs, i + 1);
  return total / commits;
}

void BM_Commit(benchmark::State& state) {
  const int songs = static_cast<int>(state.range(0));
  Store store = library_of(songs);
  int i = 0;
  for (auto _ : state) {
    state.SetIterationTime(timed_commit(store, (i * 37) % songs, i + 1));
    ++i;
  }
  state.counters["store_bytes"] = static_cast<double>(store.text_size());
  if (songs == 5'000) state.counters["ratio"] = mean_commit_seconds(5'000, 2'000) / mean_commit_seconds(500, 2'000);
}

// Small enough that the 2,000 changes and 1,000 merge revisions fit in 6 MiB.
constexpr std::size_t forked_lyrics = 100;

// Two devices with the same 5,000 items that each changed the same 1,000.
struct Forked {
  Store mine;
  Store theirs;
};

const Forked& forked() {
  static const Forked stores = [] {
    auto base = bench::song_store(5'000, forked_lyrics);
    Forked f{base, base};
    for (int i = 0; i < 1'000; ++i) {
      const auto key = bench::song_key(i * 5);
      bench::commit(f.mine, key, "pc-1", bench::song_value(i * 5, forked_lyrics, 1), bench::base_clock + 20'000 + i);
      bench::commit(f.theirs, key, "tablet-2", bench::song_value(i * 5, forked_lyrics, 2),
                    bench::base_clock + 30'000 + i);
    }
    return f;
  }();
  return stores;
}

void BM_JoinAndMerge(benchmark::State& state) {
  const auto& stores = forked();
  std::size_t merged = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Store working = stores.mine;
    state.ResumeTiming();
    const auto added = core::sync::check_same_library(working, stores.theirs);
    const auto made = core::sync::merge_store(working);
    merged = made.ok() ? *made : 0;
    benchmark::DoNotOptimize(added);
  }
  state.counters["latest_joined"] = static_cast<double>(merged);
}

void BM_MergeOnly(benchmark::State& state) {
  Store joined = forked().mine;
  if (!core::sync::check_same_library(joined, forked().theirs).ok()) state.SkipWithError("join failed");
  for (auto _ : state) {
    state.PauseTiming();
    Store working = joined;
    state.ResumeTiming();
    benchmark::DoNotOptimize(core::sync::merge_store(working));
  }
}

// Just under 6 MiB: 5,000 songs with 670 bytes of lyrics each.
const Store& full_store() {
  static const Store store = bench::song_store(5'000, 670);
  return store;
}

const std::string& full_text() {
  static const std::string text = core::sync::store_to_text(full_store());
  return text;
}

void BM_StoreWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::sync::store_to_text(full_store()));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * full_text().size()));
  state.counters["store_bytes"] = static_cast<double>(full_text().size());
}

void BM_StoreRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::sync::read_store(full_text(), core::sync::max_store_bytes));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * full_text().size()));
  state.counters["store_check_passes"] =
      core::sync::validate_store(*core::sync::read_store(full_text(), core::sync::max_store_bytes)).ok() ? 1 : 0;
}

void BM_ValidateStore(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::sync::validate_store(full_store()));
}

BENCHMARK(BM_Commit)->Arg(500)->Arg(5'000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JoinAndMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidateStore)->Unit(benchmark::kNanosecond);

}  // namespace
