/*
 * Gives tests an OutputWorker whose shared state they fill and inspect directly. SetUp stores the
 * song, arms the flags and points the config path into the temporary folder; after that queued()
 * builds jobs carrying the library's digest, and put() places them in the state handed to the
 * worker. Outcomes show in three places: the journal file through stored(), the guarded state
 * through snapshot(), and datagrams through a Receiver.
 */
#pragma once
// The output worker's tests' setting: a live library with one song, output
// switched on, a journal beside output.json in a fresh folder, and the
// gear as a loopback port.

#include <poll.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include "output/journal/journal_file.hpp"
#include "output/rtpmidi/udp_io.hpp"
#include "output/sending/job_digest.hpp"
#include "output/tests/journal_fixture.hpp"
#include "output/tests/service_fakes.hpp"
#include "output/tests/temp_folder.hpp"
#include "output/worker/output_worker.hpp"

namespace output::testing {

using namespace std::chrono_literals;
using journal::Job;
using journal::Packet;

// Datagrams that reach one loopback port, as hex.
class Receiver {
 public:
  Receiver() : socket_(rtpmidi::bound_udp_socket({127, 0, 0, 1}, 0)) { port = rtpmidi::local_endpoint(socket_)->port; }
  // The next datagram within `wait`, if one comes.
  std::optional<std::vector<std::uint8_t>> next(std::chrono::milliseconds wait) {
    pollfd fd{socket_.get(), POLLIN, 0};
    // A time-out and a poll error both give none.
    if (::poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return std::nullopt;
    std::vector<std::uint8_t> buffer(2048);
    const auto n = ::recv(socket_.get(), buffer.data(), buffer.size(), 0);
    // recv answers -1 on failure; without the clamp the cast would ask for an enormous buffer. A
    // failed read therefore looks like an empty datagram.
    buffer.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
    return buffer;
  }
  // Every datagram until none came for `quiet`.
  std::vector<std::vector<std::uint8_t>> all(std::chrono::milliseconds quiet = 200ms) {
    // `quiet` starts afresh after each datagram, so the call returns only after one whole silent
    // period, 200 ms by default even when nothing was sent.
    std::vector<std::vector<std::uint8_t>> out;
    while (auto datagram = next(quiet)) out.push_back(std::move(*datagram));
    return out;
  }
  std::uint16_t port = 0;

 private:
  platform::Socket socket_;
};

inline Packet osc(std::uint32_t at_ms, std::uint16_t port, std::uint8_t tag) {
  return {at_ms, "Licht", "osc", {127, 0, 0, 1}, port, {'/', 'a', 0, 0, ',', 0, 0, 0, tag}, {}};
}

class WorkerFixture : public TempFolder {
 public:
  void SetUp() override {
    TempFolder::SetUp();
    library_->show.put(core::testing::song(1, "Nummer 1"));
    flags_->armed = true;
    state_->lock()->config_path = path("output.json");
  }

  // The digest is taken at this call, so a test that wants it to match must change the library
  // first and queue afterwards.
  Job queued(unsigned n, std::vector<Packet> packets) {
    Job j = journal::testing::job(n, journal::phase::queued);
    j.digest = library_
                   ->with_library([](core::view::LibraryAccess& l) -> core::Result<core::json::Value> {
                     return core::json::Value(compute_digest(l.live()));
                   })
                   ->get<std::string>();
    j.packets = std::move(packets);
    return j;
  }
  void put(std::vector<Job> jobs) {
    auto access = state_->lock();
    access->journal.jobs = std::move(jobs);
  }
  // An unreadable journal, a missing one and an unknown id all give a default Job, so check a
  // field that a default one lacks.
  Job stored(unsigned n) {
    const auto j = journal::load(journal::journal_path(path("output.json")));
    for (const auto& job : j.ok() && *j ? (*j)->jobs : std::vector<Job>{})
      if (job.id == journal::testing::uuid(n)) return job;
    return {};
  }
  // Copied under the lock so that assertions run without it; config_path is not copied and stays
  // at its default.
  OutputState snapshot() {
    auto access = state_->lock();
    OutputState copy;
    copy.journal = access->journal;
    copy.error = access->error;
    copy.active = access->active;
    copy.pending_navigation = access->pending_navigation;
    return copy;
  }

  std::shared_ptr<TestLibrary> library_ = std::make_shared<TestLibrary>();
  std::shared_ptr<TestPeer> peer_ = std::make_shared<TestPeer>();
  std::shared_ptr<OutputFlags> flags_ = std::make_shared<OutputFlags>();
  std::shared_ptr<platform::Guarded<OutputState>> state_ = std::make_shared<platform::Guarded<OutputState>>();
  std::shared_ptr<ActivityWatch> activity_ = std::make_shared<ActivityWatch>();
  // Declared last because its initialiser uses the members above.
  OutputWorker worker_{flags_, state_, {{library_, peer_, &library_->platform}, activity_}};
};

}  // namespace output::testing
