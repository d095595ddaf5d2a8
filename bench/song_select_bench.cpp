// A song choice in a library of 5,000 songs and 200 set lists, saved to a
// real file: `song/select` through the dispatcher end to end, alternating
// two songs so that every call is a change that saves, beside its floor, a
// plain write, fsync and rename of the same document text. The `ratio`
// counter says how many times the floor a choice takes (goal: within 2).

#include <benchmark/benchmark.h>

#include <cassert>
#include <cstdio>

#include "bench/save_floor.hpp"
#include "bench/store_fixture.hpp"
#include "core/actions/run_action.hpp"
#include "core/records/setlist.hpp"
#include "core/tests/fake_platform_inputs.hpp"

namespace {

constexpr int songs = 5000;
constexpr int setlists = 200;
constexpr int songs_per_setlist = 25;

std::string setlist_key(int i) {
  char key[48];
  std::snprintf(key, sizeof key, "set:5e7a11c0-0000-4000-8000-%012d", i);
  return key;
}

core::library::Data library() {
  core::library::Data doc = core::library::first_start_document("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff");
  doc.store = bench::song_store(songs, 600);
  for (int i = 0; i < setlists; ++i) {
    core::records::Setlist s;
    s.id = setlist_key(i).substr(4);
    s.name = "Set " + std::to_string(i);
    for (int j = 0; j < songs_per_setlist; ++j) s.songs.push_back(bench::song_key((i * 7 + j * 13) % songs).substr(5));
    s.timing = {10, 2, 150, {}, {}};
    bench::commit(doc.store, setlist_key(i), "pc-1", core::records::setlist_to_value(s), bench::base_clock + songs + i);
  }
  return doc;
}

const std::string& folder() {
  static const std::string f = bench::bench_folder("select-bench");
  return f;
}

core::live::LiveLibrary& live() {
  static core::live::LiveLibrary l = [] {
    core::live::LiveLibrary made;
    made.library = core::library::LibraryState{library(), folder() + "/library.json", false};
    const auto saved = core::library::save_library(made.library);
    assert(saved.ok());
    return made;
  }();
  return l;
}

void select_next() {
  static core::testing::FakeInputs platform(1'700'000'000'000);
  static core::live::ActionInputs inputs{platform, nullptr};
  static int turn = 0;
  const std::string id = bench::song_key(turn++ % 2).substr(5);
  const auto reply = core::run_action(live(), "song/select", core::json::Value{{"id", id}}, inputs);
  assert(reply.ok());
  benchmark::DoNotOptimize(reply);
}

const std::string& text() {
  static const std::string t = core::library::library_document_to_text(live().document());
  return t;
}

void plain_write() { bench::plain_write(folder(), text()); }

void BM_SongSelectSaved(benchmark::State& state) {
  benchmark::DoNotOptimize(text());  // builds and saves the library outside the timing
  for (auto _ : state) select_next();
  state.counters["document_bytes"] = static_cast<double>(text().size());
  state.counters["ratio"] = bench::seconds_per_run(select_next, 10) / bench::seconds_per_run(plain_write, 10);
}

void BM_PlainWriteFsyncRename(benchmark::State& state) {
  benchmark::DoNotOptimize(text());
  for (auto _ : state) plain_write();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

BENCHMARK(BM_SongSelectSaved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteFsyncRename)->Unit(benchmark::kMillisecond);

}  // namespace
