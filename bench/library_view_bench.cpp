// The state view of a library of 5,000 songs (lyrics of 400 bytes, to stay
// inside the store limit) and 200 fixed set lists of 20 songs each, built
// through commits the way a device builds its library. The view is built for
// every action reply; `view_bytes` is the length of its canonical text.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/store_fixture.hpp"
#include "core/json/canonical.hpp"
#include "core/records/setlist.hpp"
#include "core/view/library_view.hpp"

namespace {

constexpr int songs = 5000;
constexpr int setlists = 200;
constexpr int set_length = 20;
constexpr std::uint64_t now = 1'700'000'000;

core::json::Value setlist_value(int i) {
  core::records::Setlist set;
  char id[40];
  std::snprintf(id, sizeof id, "5a7c9e1f-2b4d-4f6a-8c0e-%012d", i);
  set.id = id;
  set.name = "Optreden " + std::to_string(i);
  for (int k = 0; k < set_length; ++k) set.songs.push_back(bench::song_key((i * 37 + k * 101) % songs).substr(5));
  return core::records::setlist_to_value(set);
}

const core::live::LiveLibrary& live() {
  static const core::live::LiveLibrary l = [] {
    core::live::LiveLibrary live;
    core::library::Data& doc = live.document();
    doc = core::library::first_start_document("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff");
    doc.store = bench::song_store(songs, 400);
    for (int i = 0; i < setlists; ++i) {
      const core::json::Value value = setlist_value(i);
      bench::commit(doc.store, "set:" + value["id"].get<std::string>(), "pc-1", value, bench::base_clock + songs + i);
    }
    doc.active_set = setlist_value(7)["id"].get<std::string>();
    doc.current = bench::song_key((7 * 37 + 3 * 101) % songs).substr(5);
    return live;
  }();
  return l;
}

void BM_LibraryView(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto view = core::view::library_view(live(), now);
    benchmark::DoNotOptimize(view);
    if (bytes == 0) bytes = core::json::canonical_text(view).size();
  }
  state.counters["view_bytes"] = static_cast<double>(bytes);
}

void BM_LibraryViewText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(core::json::canonical_text(core::view::library_view(live(), now)));
}

BENCHMARK(BM_LibraryView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibraryViewText)->Unit(benchmark::kMillisecond);

}  // namespace
