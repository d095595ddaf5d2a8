// A sibling app of the suite for the tests, in the recorder's place (or the
// one `STAND_IN_APP` names): it publishes its companion.json, answers wake,
// open, "recorder_mac_status" and "diagnostics" (with `STAND_IN_DIAGNOSTICS`),
// and notes how it was started in `stand-in.json` beside it (its arguments,
// where its standard streams lead, whether it leads its own session) and
// its process id as one more line of `starts`. It ends on SIGTERM, or after
// a minute at the latest. `STAND_IN_DELAY_MS` holds back its endpoint.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "core/json/value.hpp"
#include "network/companion/server.hpp"
#include "platform/data_folder.hpp"

namespace {

using core::json::Value;
using network::companion::CompanionApp;

std::string stream_target(int fd) {
  char target[256] = {};
  const auto n = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
  return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

void note_start(const std::string& folder, int argc, char** argv) {
  Value arguments = Value::array();
  for (int i = 1; i < argc; ++i) arguments.push_back(argv[i]);
  const Value report{{"args", arguments},
                     {"streams", Value::array({stream_target(0), stream_target(1), stream_target(2)})},
                     {"own_session", ::getsid(0) == ::getpid()},
                     {"pid", ::getpid()}};
  std::ofstream(platform::file_in(folder, "stand-in.json")) << report.dump();
  std::ofstream(platform::file_in(folder, "starts"), std::ios::app) << ::getpid() << "\n";
}

network::companion::Handlers handlers() {
  network::companion::Handlers answers;
  answers.query = [](network::companion::CompanionQuery query) -> core::Result<Value> {
    if (std::holds_alternative<network::companion::RecorderMacStatus>(query))
      return Value{{"mac", "02:00:00:00:00:01"}};
    const char* diagnostics = std::getenv("STAND_IN_DIAGNOSTICS");
    if (std::holds_alternative<network::companion::Diagnostics>(query) && diagnostics != nullptr)
      return Value::parse(diagnostics);
    return core::fail("Onbekende lezing");
  };
  answers.open = [] { return core::ok(); };
  answers.wake = [] { return core::ok(); };
  return answers;
}

}  // namespace

int main(int argc, char** argv) {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, nullptr);

  const char* named = std::getenv("STAND_IN_APP");
  const auto app = named == nullptr ? CompanionApp::recorder : network::companion::app_from_id(named);
  if (!app) return 2;
  const auto folder = network::companion::app_data_dir(*app);
  if (!folder || !platform::create_data_folder(*folder)) return 2;
  note_start(*folder, argc, argv);
  if (const char* delay = std::getenv("STAND_IN_DELAY_MS"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(delay)));
  const auto registration = network::companion::start_endpoint(*app, *folder, handlers());
  if (!registration) return 3;

  const timespec lifetime{60, 0};
  (void)::sigtimedwait(&stop, nullptr, &lifetime);
  network::companion::release_registration(*registration);
  return 0;
}
