// A BandHelper export of 2,000 songs, 300 set lists and 2,000 presets
// through the library actions: the preview beside a plain parse of the same
// request bytes (floor), and the import into a library saved to a real file
// beside that parse plus a plain write, fsync and rename of the library file
// the import leaves (floor). The `ratio` counter says how many times the
// floor ours takes (goal: within 2 each).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/save_floor.hpp"
#include "core/actions/run_action.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/library/document.hpp"
#include "core/tests/fake_platform_inputs.hpp"

namespace {

using core::json::Value;

constexpr int songs = 2000;
constexpr int setlists = 300;
constexpr int presets = 2000;
constexpr std::size_t max_request_bytes = 32 * 1024 * 1024;

std::string song_id(int i) {
  char id[40];
  std::snprintf(id, sizeof id, "6f9619ff-8b86-4011-b42d-%012d", i);
  return id;
}

Value band_export() {
  Value preset_rows = Value::object();
  for (int i = 0; i < presets; ++i)
    preset_rows["P" + std::to_string(i)] = {
        {"name", "Preset " + std::to_string(i)},
        {"midiPrograms", "D1|0|" + std::to_string(i % 128) + "|" + std::to_string((i * 7) % 128)},
        {"midiControllers", "D1|7|100"},
        {"projects", "Band"}};
  Value set_rows = Value::object();
  for (int i = 0; i < setlists; ++i) {
    std::string walk;
    for (int j = 0; j < 12; ++j)
      walk += (j > 0 ? (j == 6 ? ",-," : ",") : "") + ("s" + std::to_string((i * 13 + j) % songs));
    set_rows["L" + std::to_string(i)] = {
        {"name", "Set " + std::to_string(i)}, {"songs", walk}, {"songDuration", "240"}};
  }
  return {{"midi_device", {{"D1", {{"name", "Synth"}, {"channel", "1"}}}}},
          {"midi_preset", std::move(preset_rows)},
          {"set_list", std::move(set_rows)},
          {"layout", {{"Y", {{"name", "Tekst"}}}}}};
}

const std::string& request_text() {
  static const std::string text = [] {
    Value list = Value::array();
    for (int i = 0; i < songs; ++i)
      list.push_back({{"id", song_id(i)},
                      {"title", "Nummer " + std::to_string(i)},
                      {"artist", "De Band"},
                      {"source_id", "s" + std::to_string(i)},
                      {"source_fields", {{"midi_presets", "P" + std::to_string(i % presets)}, {"key", "C"}}}});
    return core::json::canonical_text(Value{
        {"export", band_export()}, {"songs", std::move(list)}, {"context", {{"project", "Band"}, {"user", "Bas"}}}});
  }();
  return text;
}

void plain_parse() {
  auto read = core::json::read_document(request_text(), max_request_bytes);
  if (!read) std::abort();
  benchmark::DoNotOptimize(read);
}

// Reads the request and runs `path` on `live`; aborts when it is refused.
void run(core::live::LiveLibrary& live, const char* path) {
  static core::testing::FakeInputs platform(1'714'000'000'000);
  static core::live::ActionInputs inputs{platform, nullptr};
  auto read = core::json::read_document(request_text(), max_request_bytes);
  if (!read) std::abort();
  const auto reply = core::run_action(live, path, std::move(read->value), inputs, &read->notes);
  if (!reply) {
    std::fprintf(stderr, "%s\n", reply.error().message.c_str());
    std::abort();
  }
  benchmark::DoNotOptimize(reply);
}

core::live::LiveLibrary fresh_library(const std::string& folder) {
  core::live::LiveLibrary live;
  live.library =
      core::library::LibraryState{core::library::first_start_document("pc-1"), folder + "/library.json", false};
  return live;
}

void BM_BandhelperPreview(benchmark::State& state) {
  core::live::LiveLibrary live = fresh_library(bench::bench_folder("bandhelper-preview"));
  live.library.no_file = true;
  const auto ours = [&] { run(live, "library/preview_bandhelper"); };
  for (auto _ : state) ours();
  state.counters["request_bytes"] = static_cast<double>(request_text().size());
  state.counters["ratio"] = bench::median_ratio(ours, plain_parse, 5);
}

void BM_BandhelperImport(benchmark::State& state) {
  const std::string folder = bench::bench_folder("bandhelper-import");
  std::string saved;
  const auto ours = [&] {
    core::live::LiveLibrary live = fresh_library(folder);
    run(live, "library/import_bandhelper");
    if (saved.empty()) saved = core::library::library_document_to_text(live.document());
  };
  ours();
  const auto floor = [&] {
    plain_parse();
    bench::plain_durable_write(folder, saved);
  };
  for (auto _ : state) ours();
  state.counters["library_bytes"] = static_cast<double>(saved.size());
  state.counters["ratio"] = bench::median_ratio(ours, floor, 5);
}

}  // namespace

BENCHMARK(BM_BandhelperPreview)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BandhelperImport)->Unit(benchmark::kMillisecond)->Iterations(3);
