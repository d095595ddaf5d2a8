// Interoperability with an independent implementation of the channel:
// tests/noise_peer.py on Debian's python3-dissononce, over loopback TCP.

#include <cstdio>
#include <future>
#include <string>

#include <gtest/gtest.h>
#include <sys/socket.h>

#include "core/json/reader.hpp"
#include "network/tests/hex.hpp"
#include "network/wire/limits.hpp"
#include "network/tests/loopback.hpp"
#include "network/wire/labels.hpp"
#include "network/wire/session.hpp"
#include "test_paths/source_dir.hpp"

namespace network::wire {
namespace {

using core::json::Value;

const Key key = test::array_from_hex<32>("8f2a55c09e13b7d46a01ee3c7758b2904d6f1e8a3c2b59d07e46a1f3c8b5d290");

std::string peer_command(const std::string& arguments) {
  return "/usr/bin/python3 " DIVADI_SOURCE_DIR "/network/tests/noise_peer.py " + arguments;
}

std::string shell_quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// The peer's output up to the end of its next line.
std::string next_line(FILE* out) {
  std::string text;
  for (int c = std::fgetc(out); c != EOF && c != '\n'; c = std::fgetc(out)) text.push_back(static_cast<char>(c));
  return text;
}

// The path of a file holding `question` (too long for a command line).
std::string question_file(const Value& question) {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string path = ::testing::TempDir() + "noise_peer_" + test->name() + ".json";
  FILE* file = std::fopen(path.c_str(), "w");
  const std::string text = question.dump();
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  return path;
}

// A message of several pieces each way, beside a small one.
const Value big = {{"song", std::string(150'000, 'a')}, {"n", 3}};

// Our initiator talks to the peer's responder.
TEST(DissononcePeer, OurInitiatorTheirResponder) {
  for (const Value& question : {Value{{"vraag", "status"}}, big}) {
    FILE* peer =
        ::popen(peer_command("respond " + test::to_hex(key) + " " + shell_quoted(labels::band_session)).c_str(), "r");
    ASSERT_NE(peer, nullptr);
    const int port = std::stoi(next_line(peer));
    auto session =
        open_session(test::connect_to_loopback(static_cast<std::uint16_t>(port)), key, true, labels::band_session);
    ASSERT_TRUE(session) << session.error().message;
    ASSERT_TRUE(send_value(*session, question));
    auto answer = receive_value(*session);
    EXPECT_EQ(::pclose(peer), 0);
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ(*answer, (Value{{"by", "dissononce"}, {"echo", question}}));
  }
}

// The peer's initiator talks to our responder.
TEST(DissononcePeer, TheirInitiatorOurResponder) {
  for (const Value& question : {Value{{"wek", true}}, big}) {
    auto [listener, port] = test::listen_on_loopback();
    const std::string command = peer_command("initiate " + std::to_string(port) + " " + test::to_hex(key) + " " +
                                             shell_quoted(labels::companion) + " " + question_file(question));
    FILE* peer = ::popen(command.c_str(), "r");
    ASSERT_NE(peer, nullptr);
    Socket accepted(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    auto session = open_session(std::move(accepted), key, false, labels::companion);
    ASSERT_TRUE(session) << session.error().message;
    auto got = receive_value(*session);
    ASSERT_TRUE(got) << got.error().message;
    EXPECT_EQ(*got, question);
    ASSERT_TRUE(send_value(*session, Value{{"antwoord", *got}}));
    const std::string answer = next_line(peer);
    EXPECT_EQ(::pclose(peer), 0);
    EXPECT_EQ(core::json::read(answer, network::wire::max_message).value(), (Value{{"antwoord", question}}));
  }
}

// A peer with another label is refused at message 1, as one of our own would be.
TEST(DissononcePeer, AnotherLabelIsRefused) {
  auto [listener, port] = test::listen_on_loopback();
  const std::string command =
      peer_command("initiate " + std::to_string(port) + " " + test::to_hex(key) + " " + shell_quoted(labels::gateway) +
                   " " + question_file(Value::object()) + " 2>/dev/null");
  FILE* peer = ::popen(command.c_str(), "r");
  ASSERT_NE(peer, nullptr);
  Socket accepted(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
  auto session = open_session(std::move(accepted), key, false, labels::band_session);
  EXPECT_NE(::pclose(peer), 0);
  ASSERT_FALSE(session);
  EXPECT_EQ(session.error().message, "Bandcode klopt niet of verbinding beschadigd");
}

}  // namespace
}  // namespace network::wire
