// A BandHelper export of 2,000 songs, 300 set lists and 2,000 presets
// through the library actions as the program answers them (the state view
// from the texts of a kept view cache, the answer written as text): the
// preview beside a plain parse of the same request bytes (floor), and the
// import into a library saved to a real file beside that parse plus a plain
// write, fsync and rename of the library file the import leaves (floor). The
// `ratio` counter says how many times the floor ours takes (goal: within 2
// each). The conversion of the read request to the bundle's records, the
// part of both that is the converter's, is measured alone beside the same
// parse. Song choices in the library the import leaves are measured beside
// a plain copy of their answers' bytes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/library/save_thread.hpp"
#include "bench/save_floor.hpp"
#include "core/actions/run_action.hpp"
#include "core/bandhelper/import_export.hpp"
#include "core/browser/view_texts.hpp"
#include "core/json/reader.hpp"
#include "core/json/written_answer.hpp"
#include "core/library/document.hpp"
#include "core/library/library_lists.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/import_samples.hpp"

namespace {

constexpr std::size_t max_request_bytes = 32 * 1024 * 1024;

const std::string& request_text() { return core::testing::bandhelper_sample_request(); }

void plain_parse() {
  auto read = core::json::read_document(request_text(), max_request_bytes);
  if (!read) std::abort();
  benchmark::DoNotOptimize(read);
}

// A library as the program holds it, with the view cache kept beside it,
// the runner on which its saves and their replies go side by side, the one
// on which an action's own work goes beside it, and what its last action
// was done with, which the program frees after its reply.
struct Held {
  core::live::LiveLibrary live;
  core::view::ViewCache cache;
  app::SaveThread saves;
  app::SaveThread beside;
  core::live::Done done;
};

// Runs `path` on `held` with `body` and gives the answer's text; aborts when
// it is refused.
std::string answer_of(Held& held, const char* path, core::json::Value body, const core::json::Annotations* notes) {
  static core::testing::FakeInputs platform(1'714'000'000'000);
  core::browser::ViewTexts views(held.cache);
  core::live::ActionInputs inputs{platform, nullptr};
  inputs.state_views = &views;
  inputs.written_answers = true;
  inputs.done = &held.done;
  inputs.beside = &held.beside;
  auto reply = core::run_action(held.live, path, std::move(body), inputs, notes);
  if (!reply) {
    std::fprintf(stderr, "%s\n", reply.error().message.c_str());
    std::abort();
  }
  // The show API sends a written answer's text as it stands.
  if (std::string* written = core::json::written_text(*reply)) return std::move(*written);
  std::string answer;
  views.append_text_of(answer, *reply);
  return answer;
}

// Reads the request, runs `path` on `held` and writes the answer's text.
void run(Held& held, const char* path) {
  auto read = core::json::read_document(request_text(), max_request_bytes);
  if (!read) std::abort();
  benchmark::DoNotOptimize(answer_of(held, path, std::move(read->value), &read->notes));
}

// A first-start library and a view cache that holds none of the import's
// items: the import's clock is fixed, so a cache kept from an earlier run
// would hold every text of this one, which the program's never does.
std::unique_ptr<Held> fresh_library(const std::string& folder) {
  auto held = std::make_unique<Held>();
  held->live.library =
      core::library::LibraryState{core::library::first_start_document("pc-1"), folder + "/library.json", false};
  held->live.library.runner = &held->saves;
  return held;
}

// The program answers first and then frees the working copy the preview
// was done with (with what else the action replaced): here that freeing is
// outside the clock.
void BM_BandhelperPreview(benchmark::State& state) {
  const auto held = fresh_library(bench::bench_folder("bandhelper-preview"));
  held->live.library.no_file = true;
  const auto ours = [&] { run(*held, "library/preview_bandhelper"); };
  const auto free_done = [&] { held->done = {}; };
  for (auto _ : state) {
    ours();
    state.PauseTiming();
    free_done();
    state.ResumeTiming();
  }
  state.counters["request_bytes"] = static_cast<double>(request_text().size());
  state.counters["ratio"] = bench::median_ratio(ours, plain_parse, 15, free_done);
}

// Each import goes into a fresh library made beforehand, and the library it
// leaves is freed afterwards, both outside the clock: the program keeps its
// library.
void BM_BandhelperImport(benchmark::State& state) {
  const std::string folder = bench::bench_folder("bandhelper-import");
  auto held = fresh_library(folder);
  const auto renew = [&] { held = fresh_library(folder); };
  const auto ours = [&] { run(*held, "library/import_bandhelper"); };
  ours();
  const std::string saved = core::library::library_document_to_text(held->live.document());
  renew();
  const auto floor = [&] {
    plain_parse();
    bench::plain_durable_write(folder, saved);
  };
  for (auto _ : state) {
    ours();
    state.PauseTiming();
    renew();
    state.ResumeTiming();
  }
  state.counters["library_bytes"] = static_cast<double>(saved.size());
  state.counters["ratio"] = bench::median_ratio(ours, floor, 15, renew);
}

// The conversion alone, the read request to the bundle of records, beside
// the plain parse of the same request bytes (floor): the read before it and
// the freeing of its outcome are outside the clock.
void BM_BandhelperConversion(benchmark::State& state) {
  std::optional<core::json::Document> read;
  std::optional<core::bandhelper::ImportOutcome> outcome;
  const auto prepare = [&] {
    outcome.reset();
    auto document = core::json::read_document(request_text(), max_request_bytes);
    if (!document) std::abort();
    read = std::move(*document);
  };
  const auto ours = [&] {
    auto converted = core::bandhelper::import_request(std::move(read->value), &read->notes, 1'714'000'000);
    if (!converted) std::abort();
    outcome = std::move(converted).value();
  };
  prepare();
  for (auto _ : state) {
    ours();
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
  }
  state.counters["ratio"] = bench::median_ratio(ours, plain_parse, 15, prepare);
}

// Song choices in the library the import leaves, with the view cache its
// answer filled, as a performer goes through the show: each answer beside a
// plain copy of the same number of bytes (floor).
void BM_BandhelperSongChoice(benchmark::State& state) {
  const auto held = fresh_library(bench::bench_folder("bandhelper-choice"));
  held->live.library.no_file = true;
  run(*held, "library/import_bandhelper");
  const auto songs = core::library::all_songs(held->live.document());
  if (songs.size() < 2) std::abort();
  std::size_t turn = 0;
  std::string answer;
  const auto ours = [&] {
    const std::string& id = songs[turn++ % 2].id;
    answer = answer_of(*held, "song/select", core::json::Value{{"id", id}}, nullptr);
  };
  ours();
  const std::string copied = answer;
  const auto floor = [&] {
    std::string copy = copied;
    benchmark::DoNotOptimize(copy);
  };
  for (auto _ : state) ours();
  state.counters["answer_bytes"] = static_cast<double>(answer.size());
  state.counters["ratio"] = bench::median_ratio(ours, floor, 15);
}

}  // namespace

BENCHMARK(BM_BandhelperPreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BandhelperImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BandhelperConversion)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BandhelperSongChoice)->Unit(benchmark::kMillisecond);
