// Evaluating every smart list the way each state view does: 50 smart lists
// over 5,000 songs, 200 fixed set lists and 100 agenda appointments. The
// first benchmark is the whole per-view work (reading the lists out of the
// store, `active_setlist` and `smart_lists_value`, each evaluating all 50);
// the second only the 50 evaluations over lists already read.

#include <benchmark/benchmark.h>

#include <cassert>
#include <cstdio>
#include <string>

#include "bench/store_fixture.hpp"
#include "core/library/collect_events.hpp"
#include "core/agenda/event_json.hpp"
#include "core/library/document.hpp"
#include "core/library/library_lists.hpp"
#include "core/show/set_display.hpp"
#include "core/smartlists/select_songs.hpp"
#include "core/show/smart_lists_value.hpp"
#include "core/smartlists/smart_state.hpp"

namespace {

// Builds one synthetic library in memory and times smart list evaluation over it. The small
// builders turn an index into a song, set list or event by modular arithmetic, so every run gets
// the same data, and they refer to each other through ids that `uuid` derives from a kind digit
// and that index. `document` commits them all to one store on first use, and both benchmarks share
// the result read-only. They fetch it before their timed loops, so building it never counts.
constexpr int song_count = 5000;
constexpr int fixed_count = 200;
constexpr int smart_count = 50;
constexpr int event_count = 100;
constexpr int artists = 40;
// Midnight UTC, fixed so that results don't shift with the day of the run.
constexpr std::uint64_t now = 1'717'200'000;  // 2024-06-01

// The kind digit keeps ids apart: 0 for songs, 1 for fixed set lists, 2 for smart ones, 3 for
// events. It must stay a single digit to keep the 36-character shape, which fits `id` with its
// terminator.
std::string uuid(int kind, int i) {
  char id[40];
  std::snprintf(id, sizeof id, "0b8e6f1c-3a1d-4e2b-9f0%d-%012d", kind, i);
  return id;
}

core::records::Song song(int i) {
  core::records::Song s;
  s.id = uuid(0, i);
  s.title = "Nummer " + std::to_string(i);
  s.artist = "Artiest " + std::to_string(i % artists);
  s.key = i % 3 == 0 ? "Am" : "C";
  s.bpm = static_cast<std::uint16_t>(60 + i % 120);
  s.duration_seconds = static_cast<std::uint16_t>(150 + i % 200);
  // Every seventh song carries the word that the fifth rule kind in `definition` looks for.
  s.lyrics = std::string(200, 'x') + (i % 7 == 0 ? " Refrein " : " couplet ") + std::string(100, 'y');
  s.source_fields = {{"tags", i % 2 == 0 ? "rock" : "pop"},
                     {"dateAdded", "20" + std::to_string(10 + i % 14) + "-03-01"},
                     {"rating", std::to_string(i % 5)}};
  return s;
}

core::records::Setlist fixed_setlist(int i) {
  core::records::Setlist s;
  s.id = uuid(1, i);
  s.name = "Set " + std::to_string(i);
  // The offsets run to 17 * 101 = 1717, below `song_count`, so the 18 songs of a set are distinct
  // and all exist.
  for (int k = 0; k < 18; ++k) s.songs.push_back(uuid(0, (i * 37 + k * 101) % song_count));
  return s;
}

// Ten variants of five kinds of definition, each selecting up to a few
// hundred songs and sorting by one of ten keys.
std::string definition(int i) {
  // Indexed by `i / 5` while the rules go by `i % 5`, so `i` must stay below 50. For example, 7
  // takes the third rule set with "nummer 17", sort field 2, descending, and seed "s7".
  constexpr int sort_fields[] = {1, 2, 6, 7, 10, 11, 12, 20, 24, 3};
  const std::string artist = "Artiest " + std::to_string(i % artists);
  const std::string next = "Artiest " + std::to_string((i + 1) % artists);
  const std::string rules[] = {
      R"([{"field":2,"operator":3,"value":")" + artist + R"("}])",
      R"([{"field":2,"operator":7,"value":")" + artist + ";" + next + R"("},{"field":6,"operator":6,"value":"150"}])",
      R"([{"field":1,"operator":1,"value":"nummer )" + std::to_string(10 + i) + R"("}])",
      R"([{"field":12,"operator":5,"value":"0"},{"field":2,"operator":7,"value":")" + artist + ";" + next + R"("}])",
      R"([{"field":2,"operator":3,"value":")" + artist +
          R"("},{"field":17,"operator":1,"value":"refrein"},)"
          R"({"field":10,"operator":5,"value":"2012-01-01"}])",
  };
  return R"({"rules":)" + rules[i % 5] + R"(,"sort_field":)" + std::to_string(sort_fields[i / 5]) +
         R"(,"descending":)" + (i % 2 ? "true" : "false") + R"(,"seed":"s)" + std::to_string(i) + R"("})";
}

core::records::Setlist smart_setlist(int i) {
  core::records::Setlist s;
  s.id = uuid(2, i);
  s.name = "Slim " + std::to_string(i);
  // This source field is what lets `smart_state_of_setlist` tell the list from a fixed one.
  s.source_fields = {{std::string(core::smartlists::spec_field), definition(i)}};
  return s;
}

core::agenda::Event event(int i) {
  core::agenda::Event e;
  e.id = uuid(3, i);
  e.uid = "gig-" + std::to_string(i) + "@example.org";
  e.title = "Optreden";
  // Months run from 1 to 9, since the literal 0 before them allows one digit only. Events
  // therefore fall on both sides of `now`.
  e.start = "2024-0" + std::to_string(1 + i % 9) + "-10T20:00:00+02:00";
  e.end = e.start;
  e.zone = "Europe/Amsterdam";
  e.source_present = true;
  // Even numbers up to 198, so each event points at an existing fixed set.
  e.set_id = uuid(1, i * 2);
  return e;
}

const core::library::Data& document() {
  static const core::library::Data d = [] {
    core::library::Data doc = core::library::first_start_document("0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff");
    // Raised before each commit, so no two revisions share a clock value.
    std::uint64_t clock = bench::base_clock;
    const auto put = [&](const std::string& key, core::json::Value value) {
      bench::commit(doc.store, key, "pc-1", std::move(value), ++clock);
    };
    for (int i = 0; i < song_count; ++i)
      put(core::records::song_item_key(song(i)), core::records::song_to_value(song(i)));
    for (int i = 0; i < fixed_count; ++i) put("set:" + uuid(1, i), core::records::setlist_to_value(fixed_setlist(i)));
    for (int i = 0; i < smart_count; ++i) put("set:" + uuid(2, i), core::records::setlist_to_value(smart_setlist(i)));
    for (int i = 0; i < event_count; ++i) put(core::agenda::item_key(event(i)), core::agenda::event_to_json(event(i)));
    return doc;
  }();
  return d;
}

// The smart lists that fail their evaluation; the fixture wants none.
int failed_lists(const core::json::Value& entries) {
  int failed = 0;
  // An entry counts as failed when its error is not null.
  for (const auto& entry : entries) failed += entry["error"].is_null() ? 0 : 1;
  return failed;
}

void BM_SmartListsPerStateView(benchmark::State& state) {
  const core::library::Data& doc = document();
  for (auto _ : state) {
    benchmark::DoNotOptimize(core::show::active_setlist(doc, now));
    benchmark::DoNotOptimize(core::show::smart_lists_value(
        core::library::all_setlists(doc), core::library::all_songs(doc), core::library::collect_events(doc), now));
  }
  // Evaluated once more outside the timing, only to fill the counters.
  const auto entries = core::show::smart_lists_value(core::library::all_setlists(doc), core::library::all_songs(doc),
                                                     core::library::collect_events(doc), now);
  state.counters["smart_lists"] = static_cast<double>(entries.size());
  state.counters["failed"] = failed_lists(entries);
}

void BM_EvaluateFiftySmartLists(benchmark::State& state) {
  const core::library::Data& doc = document();
  const auto songs = core::library::all_songs(doc);
  const auto setlists = core::library::all_setlists(doc);
  const auto events = core::library::collect_events(doc);
  std::vector<core::smartlists::Spec> specs;
  // `all_setlists` returns fixed and smart lists together, so the fixed ones are filtered out
  // here. The full `setlists` still goes to `select_songs`.
  for (const auto& s : setlists) {
    auto smart = core::smartlists::smart_state_of_setlist(s.source_fields);
    if (smart.kind == core::smartlists::SmartState::Kind::smart) specs.push_back(std::move(smart.spec));
  }
  assert(specs.size() == static_cast<std::size_t>(smart_count));
  std::size_t selected = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counter reports the songs of one pass and not a sum that grows
    // with the iterations.
    selected = 0;
    for (const auto& spec : specs) {
      const auto ids = core::smartlists::select_songs(spec, songs, setlists, events, now);
      assert(ids.ok());
      selected += ids->size();
    }
  }
  state.counters["songs_selected"] = static_cast<double>(selected);
  // The rate of lists per second, inverted to seconds per list: a pass of 5 ms over 50 lists gives
  // 100 microseconds.
  state.counters["per_list"] = benchmark::Counter(
      static_cast<double>(specs.size()), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_SmartListsPerStateView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateFiftySmartLists)->Unit(benchmark::kMillisecond);

}  // namespace
