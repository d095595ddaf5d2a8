/*
 * Tests the reader that turns a server-sent event body into named JSON events. feed takes the
 * bytes in pieces and hands finished events to a handler; finish then deals with what is left at
 * the end. The state tells whether the reader goes on, was stopped by the handler or has ended,
 * and malformed UTF-8 comes back as an error. The helpers run one body at several piece sizes,
 * since the cuts must not change the events.
 */
#include "mirl/web/turn_stream.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using core::json::Value;
using mirl::web::TurnStreamReader;

struct Event {
  std::string name;
  Value data;
  bool operator==(const Event&) const = default;
};

// An empty failure means that neither feed nor finish gave an error. After an error in feed, state
// keeps its last value.
struct Outcome {
  std::vector<Event> events;
  std::string failure;
  TurnStreamReader::State state = TurnStreamReader::State::reading;
};

// The whole body fed in pieces of `step` bytes (the last piece shorter),
// then its end; `stop_after` events are taken before the handler says stop.
Outcome read(const std::string& body, std::size_t step, std::size_t stop_after = SIZE_MAX) {
  Outcome out;
  // With stop_after 2 the second event is still recorded; then 2 < 2 gives false and the reader
  // stops.
  TurnStreamReader reader([&](std::string name, Value data) {
    out.events.push_back({std::move(name), std::move(data)});
    return out.events.size() < stop_after;
  });
  for (std::size_t at = 0; at < body.size() && out.state == TurnStreamReader::State::reading; at += step) {
    auto fed = reader.feed(std::string_view(body).substr(at, step));
    if (!fed) {
      out.failure = fed.error().message;
      return out;
    }
    out.state = *fed;
  }
  // This is reached after a stop too, and the state must then remain stopped.
  const auto finished = reader.finish();
  if (!finished) out.failure = finished.error().message;
  else out.state = *finished;
  return out;
}

// The same events whatever the pieces, cut inside characters included.
std::vector<Event> events_of(const std::string& body) {
  const auto whole = read(body, body.size() + 1);
  EXPECT_EQ(whole.failure, "");
  for (const std::size_t step : {1, 2, 5}) EXPECT_EQ(read(body, step).events, whole.events) << step;
  return whole.events;
}

TEST(MirlTurnStream, EventsFromTheirLines) {
  struct Case {
    std::string body;
    std::vector<Event> events;
  };
  const std::string forty(40, 'n');
  // Data lines are joined with a line feed and parsed as JSON; text that does not parse gives
  // null. An empty line closes the event and clears its name, so the 1 after x comes as message. A
  // comment line gives a ping at once, even between two data lines. At the end an unfinished event
  // is dropped, but a last line without a line feed is still read, as :last shows.
  const Case cases[] = {
      {"event: result\ndata: {\"a\":\"é\"}\n\n", {{"result", Value{{"a", "é"}}}}},
      {"event: result\r\ndata: {\"a\":1}\r\n\r\n", {{"result", Value{{"a", 1}}}}},
      {"data: a\ndata:b\n\n", {{"message", nullptr}}},
      {"data:  [1,\ndata:2]\n\n", {{"message", Value::array({1, 2})}}},
      {"event: x\ndata:\ndata:\n\ndata: 1\n\n", {{"message", 1}}},
      {"event:\ndata: 2\n\n", {{"message", 2}}},
      {"event:" + forty + "\ndata: 3\n\n", {{forty.substr(0, 32), 3}}},
      {"event: text\ndata: {\"delta\"\n: keep\ndata: :\"x\"}\n\n",
       {{"ping", Value::object()}, {"text", Value{{"delta", "x"}}}}},
      {"id: 7\nretry: 10\ndata\nevent: done\ndata: {}\n\n", {{"done", Value::object()}}},
      {"event: done\ndata: {}\n\nevent: late\ndata: {}\n", {{"done", Value::object()}}},
      {"data: 1\n\n:last", {{"message", 1}, {"ping", Value::object()}}},
  };
  for (const auto& c : cases) EXPECT_EQ(events_of(c.body), c.events) << c.body;
}

TEST(MirlTurnStream, AStopFromTheHandlerEndsTheReading) {
  // All three comments arrive in one piece, so the reader has to stop in the middle of it and
  // leave the third unread.
  const auto out = read(": a\n: b\n: c\n", 100, 2);
  EXPECT_EQ(out.events.size(), 2u);
  EXPECT_EQ(out.state, TurnStreamReader::State::stopped);
  EXPECT_EQ(read("data: 1\n\n", 100).state, TurnStreamReader::State::ended);
}

TEST(MirlTurnStream, LongLinesArriveInPiecesOfAtMostTheLineLimit) {
  // "data:[" and 262,141 times "1," fill one piece exactly; "data:2]" is
  // the rest of the same line, read as a data line of its own.
  std::string body = "data:[";
  for (int i = 0; i < 262'141; ++i) body += "1,";
  // 6 + 2 × 262,141 = 524,288 bytes. With another limit the cut would fall elsewhere and the case
  // would no longer test it.
  ASSERT_EQ(body.size(), mirl::web::turn_line_limit);
  body += "data:2]\n\n";
  const auto events = events_of(body);
  ASSERT_EQ(events.size(), 1u);
  ASSERT_TRUE(events[0].data.is_array());
  // The 262,141 ones from the first piece and the 2 from the second.
  EXPECT_EQ(events[0].data.size(), 262'142u);
}

TEST(MirlTurnStream, APieceCutNeverSplitsACharacter) {
  for (const std::string& character : {std::string("é"), std::string("€"), std::string("😀")}) {
    // Seven bytes come before the characters. The limit of 524,288 leaves 524,281, one more than a
    // multiple of 2, 3 and 4, so the cut would fall one byte into a character in all three cases.
    std::string body = "data:[\"";
    while (body.size() < mirl::web::turn_line_limit + 10) body += character;
    body += "\"]\n\nevent: done\ndata: {}\n\n";
    const auto events = events_of(body);
    ASSERT_EQ(events.size(), 2u) << character;
    EXPECT_EQ(events[0].data, nullptr);  // the line's tail was a piece of its own
    EXPECT_EQ(events[1].name, "done");
  }
}

TEST(MirlTurnStream, MalformedUtf8FailsTheStream) {
  // In turn: a wrong second byte, a byte that UTF-8 never uses, and a character broken off by the
  // line feed.
  const std::string malformed[] = {"data: \xC3(\n\n", "event: \xFF\n", "data: \xE2\x82\n"};
  for (const auto& bad : malformed) {
    const auto out = read(": ok\n" + bad + ": after\n", 3);
    EXPECT_EQ(out.failure, "Verbinding met Mirl onderbroken") << bad;
    // The ping from before the malformed bytes stands; the comment after them gives none.
    EXPECT_EQ(out.events.size(), 1u);
  }
}

TEST(MirlTurnStream, TheStreamEndsAfterEightMebibytes) {
  std::string body = "event: first\ndata: 1\n\n";
  const std::string filler = "id: " + std::string(1000, 'i') + "\n";
  while (body.size() + filler.size() < mirl::web::turn_stream_limit - 10) body += filler;
  // Brings the body to 15 bytes under the limit. The event line takes 12, so the limit falls three
  // bytes into the data line and late is never completed.
  body += "id: " + std::string(mirl::web::turn_stream_limit - 15 - body.size() - 5, 'i') + "\n";
  body += "event: late\ndata: 2\n\n: never\n";  // its empty line lies past the limit
  const auto out = read(body, 8192);
  // Reaching the limit counts as an ordinary end, not as a failure.
  EXPECT_EQ(out.failure, "");
  EXPECT_EQ(out.state, TurnStreamReader::State::ended);
  EXPECT_EQ(out.events, (std::vector<Event>{{"first", 1}}));
}

TEST(MirlTurnStream, EventStreamAnswersByStatusAndType) {
  struct Case {
    long status;
    std::optional<std::string> type;
    bool stream;
  };
  // The type must match in lower case, alone or followed by a semicolon and parameters, and a
  // non-ASCII byte in those refuses it. The status counts as well: 404 and 302 fail even with the
  // right type.
  const Case cases[] = {
      {200, "text/event-stream", true},
      {204, "text/event-stream; charset=utf-8", true},
      {200, "text/event-stream;\tcharset=utf-8", true},
      {200, "text/event-strea", false},
      {200, "Text/Event-Stream", false},
      {200, "application/json", false},
      {200, std::nullopt, false},
      {200, "text/event-stream; x=\xC3\xA9", false},
      {404, "text/event-stream", false},
      {302, "text/event-stream", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mirl::web::is_event_stream(c.status, c.type), c.stream) << c.status << " " << c.type.value_or("-");
}

}  // namespace
