#include "platform/window/page_message.hpp"

#include <gtest/gtest.h>

#include "platform/window/page_channel.hpp"

#include <string>

namespace platform::window {
namespace {

using core::json::Value;

// A well-formed message gives its command and arguments unchanged; missing
// arguments become an empty object.
TEST(PageMessage, ReadsCommandAndArguments) {
  auto full = read_page_message(R"({"command":"show_api","args":{"path":"state","body":{}}})");
  ASSERT_TRUE(full) << full.error().message;
  EXPECT_EQ(full->command, "show_api");
  EXPECT_EQ(full->args, Value({{"path", "state"}, {"body", Value::object()}}));

  auto bare = read_page_message(R"({"command":"app_update_info"})");
  ASSERT_TRUE(bare) << bare.error().message;
  EXPECT_EQ(bare->args, Value::object());
}

// A streaming call's channel number comes with it; a number of another kind
// is no channel. The script for a message carries its text as a string.
TEST(PageMessage, ReadsTheChannelNumber) {
  auto streamed = read_page_message(R"({"command":"mirl_turn","args":{"onEvent":"__channel__"},"channel":7})");
  ASSERT_TRUE(streamed);
  EXPECT_EQ(streamed->channel, 7u);
  for (const std::string text : {R"({"command":"x","channel":-1})", R"({"command":"x","channel":"7"})",
                                 R"({"command":"x","channel":1.5})", R"({"command":"x"})"})
    EXPECT_EQ(read_page_message(text)->channel, std::nullopt) << text;
  EXPECT_EQ(delivery_script(7, "{\"a\":\"</script>\\n\"}"),
            R"(window.DivadiNative.deliver(7,"{\"a\":\"</script>\\n\"}"))");
}

// Arguments of the wrong kind reach the command table, which names them in
// its own message.
TEST(PageMessage, PassesArgumentsOfAnyKindOn) {
  auto listed = read_page_message(R"({"command":"show_api","args":[1]})");
  ASSERT_TRUE(listed);
  EXPECT_EQ(listed->args, Value::array({1}));
}

// Texts that are no such object are refused with a Dutch message.
TEST(PageMessage, RefusesMalformedMessages) {
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "Verzoek is geen geldige JSON"},
      {R"({"command":"x")", "Verzoek is geen geldige JSON"},
      {"\xEF\xBB\xBF{\"command\":\"x\"}", "Verzoek is geen geldige JSON"},
      {R"("show_api")", "Verzoek moet een JSON-object zijn"},
      {R"([{"command":"x"}])", "Verzoek moet een JSON-object zijn"},
      {"null", "Verzoek moet een JSON-object zijn"},
      {R"({"args":{}})", "Verzoek noemt geen opdracht"},
      {R"({"command":5})", "Verzoek noemt geen opdracht"},
      {R"({"command":""})", "Verzoek noemt geen opdracht"},
  };
  for (const auto& c : cases) {
    auto read = read_page_message(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().message, c.message) << c.text;
  }
}

// The size limit holds before the text is read.
TEST(PageMessage, RefusesTextsPastTheLimit) {
  std::string text = R"({"command":"x","args":{"pad":")";
  text.append(page_message_bytes, 'a');
  text += R"("}})";
  auto read = read_page_message(text);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().message, "Verzoek is te groot");
}

}  // namespace
}  // namespace platform::window
