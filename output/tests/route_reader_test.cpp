/*
 * Checks how a route list in JSON text becomes Route values. Each text goes through the document
 * reader first and then through parse_routes, so the tests cover both steps as one path. One test
 * compares accepted entries field by field, the other feeds texts that are valid JSON but break a
 * rule for routes.
 */
#include "output/routes/route_reader.hpp"

#include <gtest/gtest.h>

#include "core/json/reader.hpp"
#include "output/routes/limits.hpp"

namespace output {
namespace {

// The reader's notes travel with the value into parse_routes. A repeated "port" has to pass the
// first step here, so its refusal must come from parse_routes.
core::json::Read<RouteList> parse_text(std::string_view text) {
  auto doc = core::json::read_document(text, max_routes_file_bytes);
  EXPECT_TRUE(doc.ok()) << text;
  return parse_routes(doc->value, &doc->notes);
}

// Both forms of a route and of a target read with their defaults.
TEST(ParseRoutes, ObjectAndArrayForms) {
  // Array entries go by position: key, name, transport, host, port, then optionally service,
  // broadcast and android. Object members may come in any order.
  const auto routes = parse_text(
      R"([{"key":"osc:mixer","name":"Mixer","transport":"osc","host":"192.168.1.20","port":10023},)"
      R"(["midi:named:A","A","rtp_midi",null,5004],)"
      R"(["midi:named:B","B","rtp_midi",null,5004,"x._apple-midi._udp.local.",true,)"
      R"([null,"aa:bb:cc:dd:ee:ff",null,null]],)"
      R"({"android":{"usb_id":"7","port":3},"port":0,"transport":"android_midi","name":"U","key":"midi:named:U"}])");
  ASSERT_TRUE(routes.ok()) << routes.error().describe();
  ASSERT_EQ(routes->size(), 4u);
  const Route& osc = (*routes)[0];
  EXPECT_EQ(osc.host, (core::text::Ipv4{192, 168, 1, 20}));
  EXPECT_EQ(osc.port, 10023);
  EXPECT_FALSE(osc.service);
  EXPECT_FALSE(osc.broadcast);
  EXPECT_FALSE(osc.android);
  EXPECT_FALSE((*routes)[1].host);
  EXPECT_EQ((*routes)[2].service, "x._apple-midi._udp.local.");
  EXPECT_TRUE((*routes)[2].broadcast);
  // The array form gave four entries, so the fifth, the port, falls back to 0.
  EXPECT_EQ((*routes)[2].android, (Target{std::nullopt, "aa:bb:cc:dd:ee:ff", std::nullopt, std::nullopt, 0}));
  EXPECT_EQ((*routes)[3].android, (Target{std::nullopt, std::nullopt, std::nullopt, "7", 3}));
}

// Any one fault refuses the whole list.
TEST(ParseRoutes, Unreadable) {
  // Left without its closing brace so that each case can append one member. It already holds key,
  // name, transport and port, which leaves the appended member as the fault.
  const char* head = R"({"key":"osc:m","name":"M","transport":"osc","port":9000)";
  // Several cases sit just past a limit: port 65536 exceeds 16 bits and an android port of 256
  // exceeds 8. Array routes fail with four or nine entries, array targets with three or six.
  const std::string cases[] = {
      "null",
      "{}",
      "[1]",
      std::string("[") + head + R"(,"extra":1}])",
      std::string("[") + head + R"(,"port":9001}])",
      std::string("[") + head + R"(,"Host":"10.0.0.1"}])",
      std::string("[") + head + R"(,"host":"192.168.001.2"}])",
      std::string("[") + head + R"(,"host":""}])",
      std::string("[") + head + R"(,"host":"1.2.3"}])",
      std::string("[") + head + R"(,"host":"1.2.3.256"}])",
      std::string("[") + head + R"(,"host":" 1.2.3.4"}])",
      std::string("[") + head + R"(,"broadcast":null}])",
      std::string("[") + head + R"(,"service":5}])",
      R"([{"key":"osc:m","name":"M","transport":"osc","port":5004.0}])",
      R"([{"key":"osc:m","name":"M","transport":"osc","port":-1}])",
      R"([{"key":"osc:m","name":"M","transport":"osc","port":65536}])",
      R"([{"key":"osc:m","name":"M","transport":"osc","port":null}])",
      R"([{"key":"osc:m","name":"M","transport":"osc"}])",
      R"([{"key":null,"name":"M","transport":"osc","port":1}])",
      R"([["k","n","osc",null]])",
      R"([["k","n","osc",null,1,null,false,null,1]])",
      std::string("[") + head + R"(,"android":{"port":256}}])",
      std::string("[") + head + R"(,"android":{"port":null}}])",
      std::string("[") + head + R"(,"android":{"usb":"x"}}])",
      std::string("[") + head + R"(,"android":{"port":1,"port":2}}])",
      std::string("[") + head + R"(,"android":[null,null,null]}])",
      std::string("[") + head + R"(,"android":[null,null,null,null,0,1]}])",
  };
  for (const auto& text : cases) EXPECT_FALSE(parse_text(text).ok()) << text;
}

}  // namespace
}  // namespace output
