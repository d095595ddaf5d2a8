/*
 * Exercises the path from `send_event` through a `StreamSender` into the bounded `StreamChannel`
 * that a connection's streams share, with the test as receiver. It pins down the numbering, the
 * size limit, waiting on a full channel and two ways a connection ends: a raised flag refuses new
 * events, a closed receiver also wakes blocked senders. Expected frames are compared as canonical
 * JSON text, so key order is fixed.
 */
#include "browser-bridge/stream/send_event.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/json/canonical.hpp"

namespace {

using browser_bridge::stream::StreamChannel;
using browser_bridge::stream::StreamSender;
using core::json::Value;
using namespace std::chrono_literals;

struct Connection {
  std::shared_ptr<std::atomic<bool>> closed = std::make_shared<std::atomic<bool>>(false);
  std::shared_ptr<StreamChannel> channel = std::make_shared<StreamChannel>();

  std::unique_ptr<StreamSender> stream(const std::string& id = "s1") {
    return std::make_unique<StreamSender>(id, closed, channel);
  }
  std::string next_text() {
    // An empty string stands for no value within 5 s, so a missing event fails a comparison
    // instead of hanging the test.
    const auto value = channel->receive_for(5s);
    return value ? core::json::canonical_text(*value) : "";
  }
};

TEST(BridgeAssistantStream, EventsAreNumberedAndEndTheStream) {
  Connection connection;
  auto stream = connection.stream();
  EXPECT_TRUE(send_event(*stream, "start", Value{{"role", "member"}}));
  // Names that are refused use up no number: the next accepted event is still `n` 2.
  EXPECT_FALSE(send_event(*stream, "Text", Value::object()));
  EXPECT_FALSE(send_event(*stream, "ping", Value::object()));
  EXPECT_TRUE(send_event(*stream, "text", Value{{"delta", "é"}}));
  EXPECT_TRUE(send_event(*stream, "end", Value::object()));
  EXPECT_FALSE(send_event(*stream, "text", Value::object()));
  EXPECT_EQ(connection.next_text(), R"({"data":{"role":"member"},"event":"start","n":1,"stream":"s1","type":"mirl"})");
  EXPECT_EQ(connection.next_text(), R"({"data":{"delta":"é"},"event":"text","n":2,"stream":"s1","type":"mirl"})");
  EXPECT_EQ(connection.next_text(), R"({"data":{},"event":"end","n":3,"stream":"s1","type":"mirl"})");
  EXPECT_EQ(connection.channel->receive_for(0ms), std::nullopt);
}

TEST(BridgeAssistantStream, TooLargeAMessageBecomesFailed) {
  Connection connection;
  auto stream = connection.stream();
  const std::string frame = R"({"data":"","event":"text","n":1,"stream":"s1","type":"mirl"})";
  // The frame with empty data is subtracted, so the whole message, not the data alone, is exactly
  // 262,144 bytes.
  const std::string exact(262'144 - frame.size(), 'x');
  EXPECT_TRUE(send_event(*stream, "text", exact));
  EXPECT_EQ(connection.next_text().size(), 262'144u);
  // One byte over: the call reports false, yet a `failed` event goes out under the next number and
  // ends the stream.
  EXPECT_FALSE(send_event(*stream, "text", exact + "x"));
  EXPECT_EQ(
      connection.next_text(),
      R"({"data":{"error":"Antwoord van Mirl is te groot."},"event":"failed","n":2,"stream":"s1","type":"mirl"})");
  EXPECT_FALSE(send_event(*stream, "end", Value::object()));
}

TEST(BridgeAssistantStream, AFullChannelWaitsAndClosingWakesEverySender) {
  Connection connection;
  auto first = connection.stream("a");
  auto second = connection.stream("b");
  for (std::size_t i = 0; i < browser_bridge::stream::channel_places; ++i)
    ASSERT_TRUE(send_event(*first, "text", Value::object()));
  auto waiting = std::async(std::launch::async, [&] { return send_event(*first, "text", Value{{"late", 1}}); });
  EXPECT_EQ(waiting.wait_for(100ms), std::future_status::timeout);
  // Frees one place, which the waiting event takes; the channel is full again for the two senders
  // below.
  ASSERT_TRUE(connection.channel->receive_for(1s));
  EXPECT_TRUE(waiting.get());

  auto blocked_a = std::async(std::launch::async, [&] { return send_event(*first, "text", Value::object()); });
  auto blocked_b = std::async(std::launch::async, [&] { return send_event(*second, "text", Value::object()); });
  EXPECT_EQ(blocked_b.wait_for(100ms), std::future_status::timeout);
  connection.channel->close_receiver();
  EXPECT_FALSE(blocked_a.get());
  EXPECT_FALSE(blocked_b.get());
  EXPECT_TRUE(second->closed());
}

TEST(BridgeAssistantStream, AnEndedSessionRefusesAtOnceAndTheLastSenderClosesTheChannel) {
  Connection connection;
  auto stream = connection.stream();
  connection.closed->store(true);
  EXPECT_FALSE(send_event(*stream, "start", Value::object()));
  EXPECT_FALSE(connection.channel->senders_gone());
  // The refused event left the sender alive; only its destruction counts as gone.
  stream.reset();
  EXPECT_TRUE(connection.channel->senders_gone());
  EXPECT_EQ(connection.channel->receive_for(10s), std::nullopt);  // at once: nobody can send
}

}  // namespace
