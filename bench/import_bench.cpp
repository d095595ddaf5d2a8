// The iCalendar import beside libical, the C library that calendar
// programs parse with, on the same bytes: a 5,000-event calendar that the
// import refuses for its size (floor 1.2x), 1,000 events taken (floor 2x),
// and five versions of such a calendar imported in turn into one library,
// keeping 5,000 revisions (floor: libical's parse plus a plain write, fsync
// and rename of the library file each import leaves; 2x). The `ratio` counter
// says how many times the floor ours takes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <libical/ical.h>

#include "bench/save_floor.hpp"
#include "core/agenda/ics/import_ics.hpp"
#include "core/library/document.hpp"
#include "core/tests/import_samples.hpp"

namespace {

using core::testing::sample_calendar;

void libical_parse(const std::string& text) {
  icalcomponent* parsed = icalparser_parse_string(text.c_str());
  if (parsed == nullptr) std::abort();
  benchmark::DoNotOptimize(parsed);
  icalcomponent_free(parsed);
}

void BM_IcsRefusedForSize(benchmark::State& state) {
  const std::string text = sample_calendar(5'000);
  const auto ours = [&] {
    const auto events = core::agenda::import_ics(text);
    if (events.ok()) std::abort();
    benchmark::DoNotOptimize(events);
  };
  for (auto _ : state) ours();
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["ratio"] = bench::median_ratio(ours, [&] { libical_parse(text); });
}

void BM_IcsThousandEvents(benchmark::State& state) {
  const std::string text = sample_calendar(1'000);
  const auto ours = [&] {
    const auto events = core::agenda::import_ics(text);
    if (!events.ok() || events->size() != 1'000) std::abort();
    benchmark::DoNotOptimize(events);
  };
  for (auto _ : state) ours();
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["ratio"] = bench::median_ratio(ours, [&] { libical_parse(text); });
}

// Five versions of one calendar, one after the other, each import writing a
// new revision of all 1,000 appointments: 5,000 revisions kept. (5,000
// different appointments do not fit: with their kept-behind revisions they
// exceed the store's 6 MiB.)
void BM_IcsFiveImportsInTurn(benchmark::State& state) {
  const std::string folder = bench::bench_folder("ics-import");
  std::vector<std::string> texts;
  for (int i = 0; i < 5; ++i) texts.push_back(sample_calendar(1'000, true, i));
  const core::library::CalendarReader reader;
  std::vector<std::string> saved;  // the library file after each import, for the floor
  // The library each run starts from is made beforehand, and the one it
  // leaves freed afterwards, outside the clock: the program keeps its library.
  const auto fresh = [&] {
    core::library::LibraryState library{core::library::first_start_document("pc-1"), folder + "/library.json", false};
    library.document.agenda_feed_url = "https://divadi.nl/agenda.ics";
    return library;
  };
  core::library::LibraryState library = fresh();
  // The program frees the stores an import replaced after its reply, out
  // of the library's lock: here with the library, outside the clock.
  std::vector<core::sync::Store> replaced;
  const auto renew = [&] {
    replaced.clear();
    library = fresh();
  };
  const auto imports = [&](bool keep_texts) {
    for (const auto& text : texts) {
      replaced.push_back(library.document.store);
      replaced.push_back(library.document.scopes.store);
      const auto imported = core::testing::import_feed_text(library, text, reader);
      if (!imported.ok()) {
        std::fprintf(stderr, "%s\n", imported.error().message.c_str());
        std::abort();
      }
      if (keep_texts) saved.push_back(core::library::library_document_to_text(library.document));
    }
  };
  imports(true);
  renew();
  const auto ours = [&] { imports(false); };
  const auto floor = [&] {
    for (std::size_t i = 0; i < texts.size(); ++i) {
      libical_parse(texts[i]);
      bench::plain_durable_write(folder, saved[i]);
    }
  };
  for (auto _ : state) {
    ours();
    state.PauseTiming();
    renew();
    state.ResumeTiming();
  }
  state.counters["library_bytes"] = static_cast<double>(saved.back().size());
  state.counters["ratio"] = bench::median_ratio(ours, floor, 15, renew);
}

}  // namespace

BENCHMARK(BM_IcsRefusedForSize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcsThousandEvents)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IcsFiveImportsInTurn)->Unit(benchmark::kMillisecond)->Iterations(2);
