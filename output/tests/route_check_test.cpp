/*
 * Checks which routes and Android targets pass validation and which message a refusal carries.
 * Four base routes, one for each accepted kind, pass as they stand; most cases change one field of
 * a base, so the expected message belongs to that change. The check helper turns the result into
 * text, with an empty string for acceptance, which lets tables compare it directly. Further tests
 * cover host addresses, rules across the whole list, and validate_android_target called without a
 * route around it.
 */
#include "output/routes/route_check.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "output/routes/messages.hpp"

namespace output {
namespace {

namespace msg = messages;

Route osc_route() { return {"osc:mixer", "Mixer", "osc", core::text::Ipv4{192, 168, 1, 10}, 10023, {}, false, {}}; }
Route rtp_route() { return {"midi:named:A", "Synth", "rtp_midi", core::text::Ipv4{10, 0, 0, 5}, 5004, {}, false, {}}; }
// Names its peer by service instead of by address, so the host stays empty.
Route session_route() {
  return {"midi:named:S", "Session", "rtp_midi", {}, 5004, "Studio._apple-midi._udp.local.", true, {}};
}
Route android_route() {
  // One name is enough to identify the device; the other target texts stay empty. Host, port,
  // service and broadcast stay unset because this transport refuses them.
  return {"midi:named:U", "Phone", "android_midi", {}, 0, {}, false, Target{"Key", {}, {}, {}, 0}};
}

std::string check(const RouteList& routes) {
  auto r = validate_routes(routes);
  return r.ok() ? "" : r.error().message;
}

struct Case {
  const char* what;
  // Holds either a plain base function or the closure that `with` returns, and builds a fresh
  // route on each call.
  std::function<Route()> make;
  std::string_view message;  // empty: accepted
};

// Each rule of the check with the route kind it applies to.
TEST(ValidateRoutes, RuleTable) {
  auto with = [](Route (*base)(), std::function<void(Route&)> change) {
    // Captures by copy, because the closure is called after `with` has returned and its parameters
    // are gone.
    return [=] {
      Route r = base();
      change(r);
      return r;
    };
  };
  // Lengths count the whole text: "osc:" plus 236 is 240 bytes, the longest key, and 217 plus the
  // 24 bytes of the service ending is 241, one too many. RTP-MIDI also uses the port after the
  // given one, so 65534 is its highest, while osc may take 65535. The message also fixes which
  // rule answers: an android route with an osc key reports the network message, not the key
  // mismatch.
  const Case cases[] = {
      {"valid osc", osc_route, ""},
      {"valid rtp", rtp_route, ""},
      {"valid session", session_route, ""},
      {"valid android", android_route, ""},
      {"key 240 bytes", with(osc_route, [](Route& r) { r.key = "osc:" + std::string(236, 'k'); }), ""},
      {"key 241 bytes", with(osc_route, [](Route& r) { r.key = "osc:" + std::string(237, 'k'); }),
       msg::route_key_or_name},
      {"empty key", with(osc_route, [](Route& r) { r.key = ""; }), msg::route_key_or_name},
      {"control in key", with(osc_route, [](Route& r) { r.key = "osc:a\tb"; }), msg::route_key_or_name},
      {"C1 control in key", with(osc_route, [](Route& r) { r.key = "osc:a\xC2\x85"; }), msg::route_key_or_name},
      {"name 120 bytes", with(osc_route, [](Route& r) { r.name = std::string(120, 'n'); }), ""},
      {"name 121 bytes", with(osc_route, [](Route& r) { r.name = std::string(121, 'n'); }), msg::route_key_or_name},
      {"name of spaces", with(osc_route, [](Route& r) { r.name = "  \xC2\xA0 "; }), msg::route_key_or_name},
      {"control in name", with(osc_route, [](Route& r) { r.name = "a\x7F"; }), msg::route_key_or_name},
      {"transport midi", with(rtp_route, [](Route& r) { r.transport = "midi"; }), msg::transport_or_port},
      {"transport in capitals", with(osc_route, [](Route& r) { r.transport = "OSC"; }), msg::transport_or_port},
      {"osc port 65535", with(osc_route, [](Route& r) { r.port = 65535; }), ""},
      {"osc port 0", with(osc_route, [](Route& r) { r.port = 0; }), msg::transport_or_port},
      {"osc with target",
       with(osc_route,
            [](Route& r) {
              r.android = Target{"x", {}, {}, {}, 0};
            }),
       msg::transport_or_port},
      {"osc with service", with(osc_route, [](Route& r) { r.service = "a._apple-midi._udp.local."; }),
       msg::session_name_invalid},
      {"osc without host", with(osc_route, [](Route& r) { r.host.reset(); }), msg::session_or_address},
      {"osc key midi:", with(osc_route, [](Route& r) { r.key = "midi:named:x"; }), msg::key_kind_mismatch},
      {"rtp port 65535", with(rtp_route, [](Route& r) { r.port = 65535; }), msg::transport_or_port},
      {"rtp port 0", with(rtp_route, [](Route& r) { r.port = 0; }), msg::transport_or_port},
      {"rtp port 65534", with(rtp_route, [](Route& r) { r.port = 65534; }), ""},
      {"rtp service and host",
       with(session_route,
            [](Route& r) {
              // The base already has a service. An rtp route needs exactly one of service and
              // host, so both together are refused just like neither.
              r.host = core::text::Ipv4{10, 0, 0, 1};
            }),
       msg::session_or_address},
      {"rtp neither", with(rtp_route, [](Route& r) { r.host.reset(); }), msg::session_or_address},
      {"bare service type", with(session_route, [](Route& r) { r.service = "_apple-midi._udp.local."; }), ""},
      {"service without last dot", with(session_route, [](Route& r) { r.service = "S._apple-midi._udp.local"; }),
       msg::session_name_invalid},
      {"service 241 bytes",
       with(session_route, [](Route& r) { r.service = std::string(217, 's') + "._apple-midi._udp.local."; }),
       msg::session_name_invalid},
      {"control in service", with(session_route, [](Route& r) { r.service = "a\nb._apple-midi._udp.local."; }),
       msg::session_name_invalid},
      {"rtp key osc:", with(rtp_route, [](Route& r) { r.key = "osc:x"; }), msg::key_kind_mismatch},
      {"rtp key midi: alone", with(rtp_route, [](Route& r) { r.key = "midi:"; }), ""},
      {"android broadcast", with(android_route, [](Route& r) { r.broadcast = true; }), msg::android_no_network},
      {"android host",
       with(android_route,
            [](Route& r) {
              // A local address that an osc or rtp route could use, so the refusal comes from the
              // android transport.
              r.host = core::text::Ipv4{10, 0, 0, 1};
            }),
       msg::android_no_network},
      {"android port", with(android_route, [](Route& r) { r.port = 1; }), msg::android_no_network},
      {"android service", with(android_route, [](Route& r) { r.service = "a._apple-midi._udp.local."; }),
       msg::android_no_network},
      {"android osc key", with(android_route, [](Route& r) { r.key = "osc:x"; }), msg::android_no_network},
      {"android without target", with(android_route, [](Route& r) { r.android.reset(); }), msg::android_device_missing},
      {"android target port 32", with(android_route, [](Route& r) { r.android->port = 32; }),
       msg::android_target_invalid},
      {"android target empty", with(android_route, [](Route& r) { r.android = Target{}; }),
       msg::android_target_invalid},
  };
  for (const auto& c : cases) EXPECT_EQ(check({c.make()}), c.message) << c.what;
}

// The address rule of fixed hosts.
TEST(ValidateRoutes, LocalHosts) {
  const core::text::Ipv4 local[] = {
      {192, 168, 1, 10}, {127, 0, 0, 1}, {169, 254, 3, 4}, {172, 31, 0, 9}, {10, 9, 8, 254}};
  // The first two lie in private ranges but end in 255 and 0. 172.15 and 172.32 sit just outside
  // the private block 172.16 to 172.31, whose upper edge is accepted above.
  const core::text::Ipv4 refused[] = {{192, 168, 1, 255}, {10, 0, 0, 0},    {172, 32, 0, 1}, {8, 8, 8, 8},
                                      {172, 15, 0, 1},    {169, 253, 1, 1}, {192, 169, 0, 1}};
  for (const auto& host : local) {
    Route r = osc_route();
    r.host = host;
    EXPECT_EQ(check({r}), "") << core::text::ipv4_text(host);
  }
  for (const auto& host : refused) {
    // The rtp base has no service, so the host is its only way to the peer and the address rule
    // decides the result.
    Route r = rtp_route();
    r.host = host;
    EXPECT_EQ(check({r}), msg::session_or_address) << core::text::ipv4_text(host);
  }
}

// Counts and keys across the list.
TEST(ValidateRoutes, List) {
  EXPECT_EQ(check({}), "");
  RouteList many;
  // Fills the list to its limit of 32 with different keys, osc:0 to osc:31, so that no duplicate
  // can refuse it first.
  for (int i = 0; i < 32; ++i) {
    Route r = osc_route();
    r.key = "osc:" + std::to_string(i);
    many.push_back(r);
  }
  EXPECT_EQ(check(many), "");
  many.push_back(osc_route());
  many.front().key = "";  // the count is refused before any route is looked at
  EXPECT_EQ(check(many), msg::too_many_routes);

  // Keys are compared with case: osc:MIXER and osc:mixer may stand together, while an exact repeat
  // gets the same message as a malformed key.
  Route upper = osc_route();
  upper.key = "osc:MIXER";
  EXPECT_EQ(check({osc_route(), upper}), "");
  EXPECT_EQ(check({osc_route(), osc_route()}), msg::route_key_or_name);
}

// The target check by itself.
TEST(ValidateAndroidTarget, Rules) {
  auto ok = [](const Target& t) { return validate_android_target(t).ok(); };
  // A Bluetooth address alone identifies a device, with hex digits in either case; 31 is the
  // highest port.
  EXPECT_TRUE(ok(Target{{}, "aA:bB:09:fF:00:1c", {}, {}, 31}));
  EXPECT_FALSE(ok(Target{{}, "aa:bb:cc:dd:ee", {}, {}, 0}));
  EXPECT_FALSE(ok(Target{{}, "aa:bb:cc:dd:ee:fff", {}, {}, 0}));
  EXPECT_FALSE(ok(Target{{}, "aa-bb-cc-dd-ee-ff", {}, {}, 0}));
  EXPECT_FALSE(ok(Target{{}, "ga:bb:cc:dd:ee:ff", {}, {}, 0}));
  // A port by itself names no device, so at least one of the texts must be set.
  EXPECT_FALSE(ok(Target{{}, {}, {}, {}, 5}));
  EXPECT_TRUE(ok(Target{{}, {}, std::string(240, 'u'), {}, 0}));
  EXPECT_FALSE(ok(Target{{}, {}, std::string(241, 'u'), {}, 0}));
  EXPECT_FALSE(ok(Target{" ", {}, {}, {}, 0}));
  EXPECT_FALSE(ok(Target{{}, {}, {}, "a\x01", 0}));
  // The name is acceptable, which leaves port 32 as the reason for the refusal.
  EXPECT_FALSE(ok(Target{"ok", {}, {}, {}, 32}));
}

}  // namespace
}  // namespace output
