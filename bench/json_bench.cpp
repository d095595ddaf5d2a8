// Canonical write and strict read of an 8 MiB document, beside nlohmann's own
// dump() and parse() on the same document. Throughput is in the
// bytes_per_second column; the ratio column says how many times slower ours is.

#include <benchmark/benchmark.h>

#include "bench/sample_document.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/library/save.hpp"

namespace {

// Times the project's canonical writer and its two strict readers against nlohmann on one shared
// document. Document and text are function-local statics, built on first use and reused by each
// benchmark. The google-benchmark loops give the throughput; the ratios come from separate short
// runs after the loop, so they stay out of the measured iterations.
constexpr std::size_t document_bytes = 8 * 1024 * 1024;

const core::json::Value& document() {
  static const auto value = bench::sample_document(document_bytes);
  return value;
}

const std::string& document_text() {
  static const auto text = core::json::canonical_text(document());
  return text;
}

// Mean wall time of five calls. Callers pass results through DoNotOptimize, or the work could be
// dropped.
template <class F>
double seconds_per_run(F f) {
  const auto start = std::chrono::steady_clock::now();
  constexpr int runs = 5;
  for (int i = 0; i < runs; ++i) f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

// Counts the canonical text's size per iteration for writes and reads alike, so the throughputs
// share one basis, nlohmann's dump included.
void set_bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document_text().size()));
}

void BM_CanonicalWrite(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::json::canonical_text(document()));
  set_bytes(state);
  // Ours over nlohmann's: 60 ms against 20 ms would give 3.
  state.counters["ratio"] = seconds_per_run([] { benchmark::DoNotOptimize(core::json::canonical_text(document())); }) /
                            seconds_per_run([] { benchmark::DoNotOptimize(document().dump()); });
}

void BM_NlohmannDump(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(document().dump());
  set_bytes(state);
}

void BM_StrictRead(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::json::read(document_text(), core::library::max_library_bytes));
  set_bytes(state);
  // The arguments nullptr and false mean no callback and no exceptions: nlohmann would return a
  // discarded value for bad text.
  state.counters["ratio"] =
      seconds_per_run(
          [] { benchmark::DoNotOptimize(core::json::read(document_text(), core::library::max_library_bytes)); }) /
      seconds_per_run([] { benchmark::DoNotOptimize(core::json::Value::parse(document_text(), nullptr, false)); });
}

void BM_StrictReadDocument(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(core::json::read_document(document_text(), core::library::max_library_bytes));
  set_bytes(state);
}

void BM_NlohmannParse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::json::Value::parse(document_text(), nullptr, false));
  set_bytes(state);
}

BENCHMARK(BM_CanonicalWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrictRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StrictReadDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

}  // namespace
