// Saving the send journal, which output does before and after every packet:
// at 8 jobs and at 64 jobs near the 2 MiB limit, each beside its floor (the
// same bytes written plainly, fsynced and renamed), and the cost that the
// two saves around one packet add beside a bare UDP datagram to loopback.
// The `ratio` counter says how many times the floor ours takes;
// `durable_ratio` measures against a floor that flushes the folder after
// the rename too, as the journal's save does.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <cassert>

#include "bench/save_floor.hpp"
#include "output/journal/journal_file.hpp"
#include "output/journal/journal_text.hpp"
#include "output/routes/limits.hpp"

namespace {

using output::journal::Job;
using output::journal::Journal;
using output::journal::Packet;

// `jobs` sent jobs of `packets` three-byte MIDI packets each, the last one running.
Journal journal_of(unsigned jobs, unsigned packets) {
  Journal j;
  for (unsigned i = 0; i < jobs; ++i) {
    Job job;
    const auto n = std::to_string(100000000000u + i);
    job.id = "00000000-0000-4000-8000-" + n.substr(0, 12);
    job.song_id = "1b4e28ba-2fa1-11d2-883f-0016d3cca427";
    job.title = "Nummer " + std::to_string(i);
    job.digest = std::string(64, 'e');
    job.generation = 3;
    job.phase = i + 1 == jobs ? "running" : "sent";
    for (unsigned p = 0; p < packets; ++p)
      job.packets.push_back(Packet{p * 10, "Synth", "rtp_midi", {10, 0, 0, 5}, 5004, {0xB0, 0x07, 0x64}, {}});
    job.attempted = job.sent = i + 1 == jobs ? 0 : packets;
    j.jobs.push_back(std::move(job));
  }
  return j;
}

const Journal& small() {
  static const Journal j = journal_of(8, 16);
  return j;
}

// 64 jobs whose text comes within 2 % of the limit.
const Journal& full() {
  static const Journal j = [] {
    unsigned packets = 200;
    while (output::journal::journal_json(journal_of(64, packets + 10))->size() < output::max_journal_bytes)
      packets += 10;
    return journal_of(64, packets);
  }();
  return j;
}

const std::string& folder() {
  static const std::string f = bench::bench_folder("journal-bench");
  return f;
}

std::string journal_file() { return folder() + "/output-journal.json"; }

void save(const Journal& j) {
  const auto saved = output::journal::save(j, journal_file());
  assert(saved.ok());
}

void run_save(benchmark::State& state, const Journal& j) {
  for (auto _ : state) save(j);
  const auto bytes = output::journal::journal_json(j)->size();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["journal_bytes"] = static_cast<double>(bytes);
  const std::string text = *output::journal::journal_json(j);
  state.counters["ratio"] = bench::median_ratio([&] { save(j); }, [&] { bench::plain_write(folder(), text); });
  state.counters["durable_ratio"] =
      bench::median_ratio([&] { save(j); }, [&] { bench::plain_durable_write(folder(), text); });
}

void BM_JournalSave8Jobs(benchmark::State& state) { run_save(state, small()); }
void BM_JournalSave64JobsNearLimit(benchmark::State& state) { run_save(state, full()); }

// What the journal adds to one packet: the copy-save-swap that marks it
// attempted and the one that marks it sent, on the 8-job journal.
void BM_JournalCostPerPacket(benchmark::State& state) {
  Journal live = small();
  const auto path = journal_file();
  auto mark_packet = [&] {
    auto& running = live.jobs.back();
    const auto attempted = running.attempted;
    auto r1 = output::journal::change_journal(live, path, [&](Journal& j) {
      j.jobs.back().attempted = attempted + 1;
      return core::ok();
    });
    auto r2 = output::journal::change_journal(live, path, [&](Journal& j) {
      j.jobs.back().sent = attempted + 1;
      return core::ok();
    });
    assert(r1.ok() && r2.ok());
    if (live.jobs.back().attempted == live.jobs.back().packets.size())
      live.jobs.back().attempted = live.jobs.back().sent = 0;
  };
  for (auto _ : state) mark_packet();

  const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  to.sin_port = htons(9);  // discard: nothing listens, the datagram is simply dropped
  const std::uint8_t datagram[3] = {0xB0, 0x07, 0x64};
  auto bare_send = [&] {
    benchmark::DoNotOptimize(
        ::sendto(fd, datagram, sizeof datagram, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to));
  };
  state.counters["ratio"] = bench::seconds_per_run(mark_packet, 20) / bench::seconds_per_run(bare_send, 2000);
  ::close(fd);
}

BENCHMARK(BM_JournalSave8Jobs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_JournalSave64JobsNearLimit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JournalCostPerPacket)->Unit(benchmark::kMicrosecond);

}  // namespace
