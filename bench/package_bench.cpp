// Sync package costs on a library of 5,000 songs whose package text is just
// under 6 MiB: importing the package as text, as value and as the store a
// band session reads, into the library that holds all of it (adds nothing)
// and into one that lacks 500 songs, reading it as a new device's first
// sync does, reading and taking in a peer's answer that holds nothing new
// (beside comparing its bytes), and exporting it in both forms. The library
// is held without a file, so the import's save only writes the document text
// and checks its size.

#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/store_fixture.hpp"
#include "core/json/reader.hpp"
#include "core/library/save.hpp"
#include "core/sync/package.hpp"
#include "core/sync/store_reader.hpp"
#include "core/library/package_actions.hpp"

namespace {

using core::sync::Store;

const Store& package_store() {
  static const Store store = bench::song_store(5'000, 670);
  return store;
}

const std::string& package_text() {
  static const std::string text = core::sync::export_text(package_store());
  return text;
}

core::library::LibraryState library_lacking(int missing_songs) {
  core::library::LibraryState state{core::library::first_start_document("5f0c3a6e-2b1d-4c8e-9a7f-6e5d4c3b2a19"), "",
                                    true};
  state.document.store = package_store();
  for (int i = 0; i < missing_songs; ++i) state.document.store.remove_item(bench::song_key(i));
  return state;
}

template <class Work>
double seconds_of(const Work& work) {
  const auto began = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

void BM_ImportText(benchmark::State& state) {
  const core::library::LibraryState base = library_lacking(static_cast<int>(state.range(0)));
  const core::json::Value payload{{"text", package_text()}};
  std::size_t added = 0;
  for (auto _ : state) {
    state.PauseTiming();
    core::library::LibraryState library{core::library::clone_library_document(base.document), "", true};
    state.ResumeTiming();
    const auto counts = core::library::import_text_payload(library, payload);
    if (!counts.ok()) state.SkipWithError(counts.error().message.c_str());
    else added = counts->added;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package_text().size()));
  state.counters["package_bytes"] = static_cast<double>(package_text().size());
  state.counters["added"] = static_cast<double>(added);
}

void BM_ImportValue(benchmark::State& state) {
  const core::library::LibraryState base = library_lacking(static_cast<int>(state.range(0)));
  const core::json::Value package = core::sync::export_package(package_store());
  for (auto _ : state) {
    state.PauseTiming();
    core::library::LibraryState library{core::library::clone_library_document(base.document), "", true};
    core::json::Value payload{{"store", package}};
    state.ResumeTiming();
    const auto counts = core::library::import_package(library, std::move(payload));
    if (!counts.ok()) state.SkipWithError(counts.error().message.c_str());
  }
}

// A session reads the package beside its own store, so what both hold is
// shared, and takes the store in as it is.
void BM_ImportStore(benchmark::State& state) {
  const core::library::LibraryState base = library_lacking(static_cast<int>(state.range(0)));
  const auto read = core::sync::read_store(package_text(), core::sync::max_package_text_bytes, &base.document.store);
  if (!read) return state.SkipWithError("package not read");
  for (auto _ : state) {
    state.PauseTiming();
    core::library::LibraryState library{core::library::clone_library_document(base.document), "", true};
    state.ResumeTiming();
    const auto counts = core::library::import_store(library, *read);
    if (!counts.ok()) state.SkipWithError(counts.error().message.c_str());
  }
}

// A device's first sync reads every revision of the package as new: beside
// the plain value read of the same text, which is its floor.
void BM_ReadNewStore(benchmark::State& state) {
  const core::library::LibraryState empty = library_lacking(5'000);
  double store_seconds = 0;
  double floor_seconds = 0;
  for (auto _ : state) {
    store_seconds += seconds_of([&] {
      benchmark::DoNotOptimize(
          core::sync::read_store(package_text(), core::sync::max_package_text_bytes, &empty.document.store));
    });
    floor_seconds += seconds_of([&] { benchmark::DoNotOptimize(core::json::read(package_text(), package_text().size())); });
  }
  state.counters["floor_ms"] = floor_seconds * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = store_seconds / floor_seconds;
}

// A band session's answer mostly holds nothing new: the package read
// against the store that holds all of it and taken in, beside the floor of
// comparing its bytes with a copy of them.
void BM_ReadHeldStore(benchmark::State& state) {
  const core::library::LibraryState held = library_lacking(0);
  const std::string copy = package_text();
  double store_seconds = 0;
  double floor_seconds = 0;
  for (auto _ : state) {
    store_seconds += seconds_of([&] {
      core::library::LibraryState library{held.document, "", true};
      const auto read = core::sync::read_store(package_text(), core::sync::max_package_text_bytes,
                                               &library.document.store);
      if (!read || !core::library::import_store(library, *read)) state.SkipWithError("package not taken in");
    });
    floor_seconds += seconds_of([&] { benchmark::DoNotOptimize(copy == package_text()); });
  }
  state.counters["floor_ms"] = floor_seconds * 1000 / static_cast<double>(state.iterations());
  state.counters["ratio"] = store_seconds / floor_seconds;
}

void BM_ExportText(benchmark::State& state) {
  const core::library::LibraryState library = library_lacking(0);
  for (auto _ : state) benchmark::DoNotOptimize(core::library::export_library_text(library.document));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * package_text().size()));
}

void BM_ExportValue(benchmark::State& state) {
  const core::library::LibraryState library = library_lacking(0);
  for (auto _ : state) benchmark::DoNotOptimize(core::library::export_library(library.document));
}

BENCHMARK(BM_ImportText)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportValue)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportStore)->Arg(0)->Arg(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadNewStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHeldStore)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportValue)->Unit(benchmark::kMillisecond);

}  // namespace
