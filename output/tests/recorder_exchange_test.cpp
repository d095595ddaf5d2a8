#include "output/samples/recorder_exchange.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

#include "core/json/reader.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "output/routes/messages.hpp"
#include "output/tests/netns.hpp"

namespace output::samples {
namespace {

namespace msg = messages;
using core::json::Value;

constexpr const char* id = "0f8fad5b-d9cb-469f-a165-70867728950e";

Datagram from(std::uint32_t address, std::uint16_t port, std::string bytes) {
  return {address, port, std::move(bytes)};
}

std::string outcome(const core::Result<Value>& r) { return r ? "value " + r->dump() : "error " + r.error().message; }

// The request carries the exchange's own protocol and id, whatever the
// command held, in byte order of the member names.
TEST(RecorderExchange, RequestText) {
  const Value play = {{"action", "play"},
                      {"folder", "DIVADI-Samples"},
                      {"file", "ZVS_AB12CD.wav"},
                      {"id", "oud"},
                      {"protocol", "anders"}};
  EXPECT_EQ(request_text(play, id),
            std::string(R"({"action":"play","file":"ZVS_AB12CD.wav","folder":"DIVADI-Samples","id":")") + id +
                R"(","protocol":"divadi-usb-sample-1"})");
}

// The first datagram decides: only a reply from the loopback interface and
// port 17776 that names this exchange's id and protocol counts, and its
// error wins over its value.
TEST(RecorderExchange, ReplyRules) {
  const std::uint32_t lo = loopback_ipv4;
  const std::string ok = std::string(R"({"protocol":"divadi-usb-sample-1","id":")") + id + "\"";
  const std::pair<Datagram, std::string> cases[] = {
      {from(lo, 17776, ok + R"(,"value":{"connected":true}})"), R"(value {"connected":true})"},
      {from(lo, 17776, ok + "}"), "value null"},
      {from(lo, 17776, ok + R"(,"error":"USB-stick ontbreekt","value":1})"), "error USB-stick ontbreekt"},
      {from(lo, 17776, ok + R"(,"error":5,"value":1})"), "value 1"},
      {from(0x7F000002, 17776, ok + "}"), "value null"},
      {from(lo, 17777, ok + "}"), "error " + std::string(msg::unexpected_reply)},
      {from(0x0A000005, 17776, ok + "}"), "error " + std::string(msg::unexpected_reply)},
      {from(lo, 17776, "{niet json"), "error " + std::string(msg::reply_invalid)},
      {from(lo, 17776, R"({"protocol":"divadi-usb-sample-1","id":"0F8FAD5B-D9CB-469F-A165-70867728950E"})"),
       "error " + std::string(msg::reply_of_other_command)},
      {from(lo, 17776, std::string(R"({"protocol":"divadi-usb-sample-2","id":")") + id + "\"}"),
       "error " + std::string(msg::reply_of_other_command)},
      {from(lo, 17776, "[1,2]"), "error " + std::string(msg::reply_of_other_command)},
  };
  for (const auto& [datagram, expected] : cases)
    EXPECT_EQ(outcome(read_reply(datagram, id)), expected) << datagram.bytes;
}

// A stand-in recorder app on a fixed address: it answers each request it
// receives with `answer` (from a socket bound to `reply_from`) and counts
// what it received until `listen` has passed.
struct Recorder {
  std::uint32_t reply_from = loopback_ipv4;
  std::uint16_t reply_port = recorder_sample_port;
  std::function<std::string(const Value& request)> answer;
};

struct ExchangeRun {
  std::string outcome;
  int requests = 0;
  std::chrono::milliseconds took{};
};

// Runs one exchange against the stand-in; an empty `fail` on success.
std::string exchange_with(const Recorder& recorder, ExchangeRun& run) {
  auto listener = bind_loopback_udp(loopback_ipv4, recorder_sample_port);
  if (!listener) return "listener: " + listener.error().message;
  std::optional<UdpSocket> replier;
  if (recorder.reply_from != loopback_ipv4 || recorder.reply_port != recorder_sample_port) {
    auto other = bind_loopback_udp(recorder.reply_from, recorder.reply_port);
    if (!other) return "replier: " + other.error().message;
    replier = std::move(other).value();
  }
  auto listening = std::async(std::launch::async, [&] {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
    while (std::chrono::steady_clock::now() < end) {
      if (listener->wait_readable(50) != true) continue;
      auto request = listener->receive(16'384);
      if (!request) continue;
      ++run.requests;
      const auto value = core::json::read(request->bytes, 16'384);
      if (!value || !recorder.answer) continue;
      UdpSocket& out = replier ? *replier : *listener;
      (void)out.send_to_loopback(request->port, recorder.answer(*value));
    }
  });
  core::testing::FakeInputs inputs;
  const auto started = std::chrono::steady_clock::now();
  run.outcome = outcome(send_recorder_command(Value{{"action", "status"}}, inputs));
  run.took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  listening.wait();
  return "";
}

std::string echo_id(const Value& request, const std::string& value) {
  return R"({"protocol":"divadi-usb-sample-1","id":")" + request.value("id", "") + R"(","value":)" + value + "}";
}

// Over real sockets, each in a network namespace of its own so that the
// fixed port is free: the stand-in's answer comes back, a silent or absent
// recorder app ends the exchange within the time limit, and an answer that
// does not count ends it at once. The command goes out exactly once.
TEST(RecorderExchange, OverLoopback) {
  struct Case {
    const char* name;
    Recorder recorder;
    std::string outcome;
  };
  const Case cases[] = {
      {"answers",
       {loopback_ipv4, recorder_sample_port, [](const Value& r) { return echo_id(r, R"({"can_play":true})"); }},
       R"(value {"can_play":true})"},
      {"silent", {loopback_ipv4, recorder_sample_port, nullptr}, "error " + std::string(msg::recorder_silent)},
      {"other port",
       {loopback_ipv4, 40'000, [](const Value& r) { return echo_id(r, "1"); }},
       "error " + std::string(msg::unexpected_reply)},
      {"other address",
       {0x0A000005, recorder_sample_port, [](const Value& r) { return echo_id(r, "1"); }},
       "error " + std::string(msg::unexpected_reply)},
      {"other id",
       {loopback_ipv4, recorder_sample_port,
        [](const Value&) { return std::string(R"({"protocol":"divadi-usb-sample-1","id":"x","value":1})"); }},
       "error " + std::string(msg::reply_of_other_command)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = testing::run_in_network_namespace([&]() -> std::string {
      ExchangeRun run;
      if (auto failed = exchange_with(c.recorder, run); !failed.empty()) return failed;
      if (run.outcome != c.outcome) return "outcome " + run.outcome;
      if (run.requests != 1) return "requests " + std::to_string(run.requests);
      if (run.took > std::chrono::milliseconds(1000)) return "took " + std::to_string(run.took.count()) + " ms";
      return "";
    });
    if (result.skipped) GTEST_SKIP() << result.message;
    EXPECT_EQ(result.message, "");
  }
}

// With nothing on the port at all the exchange ends at once or by the time
// limit, never later, with the same message.
TEST(RecorderExchange, NobodyListening) {
  const auto result = testing::run_in_network_namespace([]() -> std::string {
    core::testing::FakeInputs inputs;
    const auto started = std::chrono::steady_clock::now();
    const auto r = send_recorder_command(Value{{"action", "stop"}}, inputs);
    if (std::chrono::steady_clock::now() - started > std::chrono::milliseconds(1000)) return "too slow";
    return outcome(r) == "error " + std::string(msg::recorder_silent) ? "" : outcome(r);
  });
  if (result.skipped) GTEST_SKIP() << result.message;
  EXPECT_EQ(result.message, "");
}

}  // namespace
}  // namespace output::samples
