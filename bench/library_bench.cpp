// Reading (with the store checks) and saving an 8 MiB library.json of 5,000
// songs with lyrics, each beside its floor on the same bytes: a plain
// nlohmann parse, and a plain write, fsync and rename. The `ratio` counter
// says how many times the floor ours takes. The save is the first one after
// the library opened, as the program makes it; `nothing_kept_ratio` is a
// save that has to gather every store text from the revisions first.

#include <benchmark/benchmark.h>

#include <cassert>

#include "bench/save_floor.hpp"
#include "bench/store_fixture.hpp"
#include "core/library/save.hpp"
#include "core/sync/store_check.hpp"

namespace {

constexpr int songs = 5000;

// The library store near its 6 MiB limit and the rest in personal variants.
const core::library::Data& document() {
  static const core::library::Data d = [] {
    core::library::Data doc = core::library::first_start_document("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff");
    doc.store = bench::song_store(songs, 670);
    auto scopes = bench::song_store(1500, 850);
    doc.scopes.store = core::sync::Store(std::string(core::sync::store_format), "divadi-local-scopes-1");
    for (const auto& [key, revisions] : scopes.revisions()) (void)doc.scopes.store.set_item(key, revisions);
    return doc;
  }();
  return d;
}

const std::string& text() {
  static const std::string t = core::library::library_document_to_text(document());
  return t;
}

const std::string& folder() {
  static const std::string f = bench::bench_folder("library-bench");
  return f;
}

void read_and_check() {
  auto d = core::library::read_library_document(text());
  assert(d.ok());
  assert(core::sync::validate_store(d->store).ok() && core::sync::validate_store(d->scopes.store).ok());
  benchmark::DoNotOptimize(d);
}

void plain_parse() { benchmark::DoNotOptimize(core::json::Value::parse(text(), nullptr, false)); }

// The library as the program holds it once opened, with the save texts the
// loader keeps.
const core::library::LibraryState& opened() {
  static const core::library::LibraryState s = [] {
    core::library::LibraryState state{document(), folder() + "/library.json", false};
    core::library::keep_save_texts(state);
    return state;
  }();
  return s;
}

void save_state(const core::library::LibraryState& state) {
  const auto saved = core::library::save_document(state, document());
  assert(saved.ok());
}

// A copy shares the kept texts; each save starts from the opened state.
void save() { save_state(core::library::LibraryState(opened())); }

void save_with_nothing_kept() { save_state({document(), folder() + "/library.json", false}); }

void plain_write() { bench::plain_write(folder(), text()); }

void BM_LibraryReadAndCheck(benchmark::State& state) {
  for (auto _ : state) read_and_check();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
  state.counters["document_bytes"] = static_cast<double>(text().size());
  state.counters["ratio"] = bench::median_ratio(read_and_check, plain_parse);
}

void BM_LibrarySave(benchmark::State& state) {
  for (auto _ : state) save();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
  state.counters["ratio"] = bench::median_ratio(save, plain_write);
  state.counters["nothing_kept_ratio"] = bench::median_ratio(save_with_nothing_kept, plain_write);
}

void BM_LibraryClone(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::library::clone_library_document(document()));
}

BENCHMARK(BM_LibraryReadAndCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibrarySave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryClone)->Unit(benchmark::kMicrosecond);

}  // namespace
