/*
 * Checks how planned MIDI and OSC events become packets ready to send: finding the route, taking
 * its address or its session's, encoding the bytes and ordering the result by time. The route
 * constants serve as a small address book from which each test picks its list. Refusals are
 * compared by message through failure(), where an empty string means the build succeeded.
 */
#include "output/sending/packet_builder.hpp"

#include <gtest/gtest.h>

#include "output/routes/messages.hpp"

namespace output {
namespace {

using core::presets::PlanEvent;
namespace msg = messages;

const Route synth{"midi:named:Synth", "Synth", "rtp_midi", core::text::Ipv4{10, 0, 0, 5}, 5004, {}, true, {}};
const Route keys{"midi:named:Keys", "Keys", "rtp_midi", core::text::Ipv4{10, 0, 0, 6}, 5006, {}, true, {}};
// It has no address of its own and names a session instead; that name must equal the key in the
// browser's table for the lookup to succeed.
const Route session{"midi:named:Studio", "Studio", "rtp_midi", {}, 5004, "S._apple-midi._udp.local.", false, {}};
const Route mixer{"osc:mixer", "Mixer", "osc", core::text::Ipv4{192, 168, 1, 20}, 10023, {}, false, {}};
// The key ends in the destination's id, which is how to_destination("d1", ...) finds this route.
const Route phone{"midi:destination:d1", "Phone", "android_midi", {}, 0, {}, false, Target{"BLE", {}, {}, {}, 0}};

PlanEvent midi(std::uint32_t at, core::presets::Route route, std::vector<std::uint8_t> bytes) {
  return {at, std::string("p"), std::move(route), std::move(bytes), std::nullopt};
}
// The route is looked up under the key "midi:named:" followed by the port, as the message for the
// missing Bass route shows.
core::presets::Route named(const std::string& port) { return {core::presets::Route::Named{port}}; }
core::presets::Route to_destination(const std::string& id, const std::string& transport) {
  return {core::presets::Route::ToDestination{{id, "Mijn apparaat", transport}}};
}
const core::presets::Route all_ports{core::presets::Route::AllPorts{}};

// The all-ports route has no effect here: an OSC event goes to the route whose key is "osc:"
// followed by the device.
PlanEvent osc(std::uint32_t at, const std::string& device) {
  return {at, std::nullopt, all_ports, {}, core::presets::Osc{device, "/go", core::presets::OscValue{1}, {}}};
}

std::vector<std::uint8_t> sysex(std::size_t total) {
  std::vector<std::uint8_t> b(total, 0x11);
  b.front() = 0xF0;
  b.back() = 0xF7;
  return b;
}

std::string failure(const PacketSources& sources, std::vector<PlanEvent> events) {
  const auto r = build_packets(sources, events);
  return r ? "" : r.error().message;
}

// Packets take the route's name, transport, address and target, and the
// event's time; SysEx is segmented except on Android.
TEST(BuildPackets, Fields) {
  const RouteList routes = {synth, mixer, phone};
  const PacketSources sources{routes, nullptr, true};
  // The events are out of time order on purpose, so the OSC packet at 10 ms must move to the
  // front. The 2046-byte SysEx gives two segments for Synth but stays whole for the phone, which
  // makes four packets.
  const auto packets =
      build_packets(sources, std::vector<PlanEvent>{midi(20, named("Synth"), sysex(2046)), osc(10, "mixer"),
                                                    midi(30, to_destination("d1", "android_midi"), sysex(2046))});
  ASSERT_TRUE(packets.ok()) << packets.error().message;
  ASSERT_EQ(packets->size(), 4u);
  const auto& o = (*packets)[0];
  EXPECT_EQ(o.at_ms, 10u);
  EXPECT_EQ(o.route, "Mixer");
  EXPECT_EQ(o.transport, "osc");
  EXPECT_EQ(o.host, (core::text::Ipv4{192, 168, 1, 20}));
  EXPECT_EQ(o.port, 10023);
  // Four bytes each for the address, the type tags and the integer.
  EXPECT_EQ(o.bytes.size(), 12u);
  EXPECT_EQ((*packets)[1].bytes.size(), 1024u);
  EXPECT_EQ((*packets)[1].bytes.back(), 0xF0);
  EXPECT_EQ((*packets)[2].bytes.size(), 1024u);
  EXPECT_EQ((*packets)[2].bytes.front(), 0xF7);
  // An Android packet is reached through its target, so the loopback address and port 0 only fill
  // the fields.
  const auto& a = (*packets)[3];
  EXPECT_EQ(a.bytes.size(), 2046u);
  EXPECT_EQ(a.host, (core::text::Ipv4{127, 0, 0, 1}));
  EXPECT_EQ(a.port, 0);
  EXPECT_EQ(a.android, phone.android);
  // No events is a valid plan without packets, not an error.
  EXPECT_TRUE(build_packets(sources, {})->empty());
}

// All ports reach every broadcast RTP-MIDI route; ties keep build order.
TEST(BuildPackets, AllPortsAndOrder) {
  const RouteList routes = {synth, mixer, keys};
  const PacketSources sources{routes};
  // The data bytes 1, 2 and 3 share one status byte, so this event makes three messages. One route
  // gets all of them before the next route, and the mixer between the two gets none.
  const auto packets = build_packets(
      sources, std::vector<PlanEvent>{midi(0, all_ports, {0xC0, 1, 2, 3}), midi(0, named("Keys"), {0xF8})});
  ASSERT_TRUE(packets.ok());
  std::vector<std::string> order;
  // The index is the second byte if there is one and otherwise the first: 1 % 2 is 1, while 1 % 1
  // is 0. The lone F8 therefore shows as 248.
  for (const auto& p : *packets) order.push_back(p.route + ":" + std::to_string(p.bytes[1 % p.bytes.size()]));
  EXPECT_EQ(order,
            (std::vector<std::string>{"Synth:1", "Synth:2", "Synth:3", "Keys:1", "Keys:2", "Keys:3", "Keys:248"}));
  // With no route to reach, an all-ports event is refused rather than dropped silently.
  const RouteList none = {mixer};
  EXPECT_EQ(failure({none}, {midi(0, all_ports, {0xF8})}), msg::no_broadcast_route);
}

// A route named by its session takes the session's address while it is found.
TEST(BuildPackets, Sessions) {
  const RouteList routes = {session};
  const std::string missing =
      std::string(msg::session_missing_prefix) + "Studio" + std::string(msg::session_missing_suffix);
  EXPECT_EQ(failure({routes}, {midi(0, named("Studio"), {0xF8})}), missing);
  // A browser that has not found the session must give the same message as no browser at all.
  rtpmidi::SessionBrowser browser(nullptr, nullptr);
  EXPECT_EQ(failure({routes, &browser}, {midi(0, named("Studio"), {0xF8})}), missing);
  // The port differs from the route's own 5004, so the check below proves that the session's port
  // is used.
  browser.table["S._apple-midi._udp.local."] = {"S._apple-midi._udp.local.", {192, 168, 1, 30}, 5008};
  const auto packets = build_packets({routes, &browser}, std::vector<PlanEvent>{midi(0, named("Studio"), {0xF8})});
  ASSERT_TRUE(packets.ok());
  EXPECT_EQ(packets->front().host, (core::text::Ipv4{192, 168, 1, 30}));
  EXPECT_EQ(packets->front().port, 5008);
}

// Every refusal, with its message.
TEST(BuildPackets, Refusals) {
  // The route is taken by value, so a change stays in the copy and the shared constants keep their
  // values for later cases.
  auto with = [](Route r, auto change) {
    change(r);
    return r;
  };
  // Each case has a single fault, so the message shows which check refused it. The Android cases
  // about the target therefore have a provider, and the one without a provider has a valid target.
  const struct {
    const char* what;
    RouteList routes;
    bool provider;
    PlanEvent event;
    std::string message;
  } cases[] = {
      {"no route",
       {synth},
       false,
       midi(0, named("Bass"), {0xF8}),
       std::string(msg::route_missing_prefix) + "midi:named:Bass"},
      {"no osc route", {synth}, false, osc(0, "desk"), std::string(msg::route_missing_prefix) + "osc:desk"},
      {"destination changed",
       {with(synth, [](Route& r) { r.key = "midi:destination:d1"; })},
       false,
       midi(0, to_destination("d1", "android_midi"), {0xF8}),
       std::string(msg::destination_changed_prefix) + "Mijn apparaat" + std::string(msg::destination_changed_suffix)},
      {"no provider",
       {phone},
       false,
       midi(0, to_destination("d1", "android_midi"), {0xF8}),
       std::string(msg::native_midi_unavailable)},
      {"no target",
       {with(phone, [](Route& r) { r.android.reset(); })},
       true,
       midi(0, to_destination("d1", "android_midi"), {0xF8}),
       std::string(msg::android_device_missing)},
      {"bad target",
       {with(phone, [](Route& r) { r.android->port = 32; })},
       true,
       midi(0, to_destination("d1", "android_midi"), {0xF8}),
       std::string(msg::android_target_invalid)},
      {"no address",
       {with(synth, [](Route& r) { r.host.reset(); })},
       false,
       midi(0, named("Synth"), {0xF8}),
       std::string(msg::route_address_missing)},
      {"broadcast address",
       {with(synth,
             [](Route& r) {
               // The network is private, so it is the final 255 that gets this address refused.
               r.host = core::text::Ipv4{192, 168, 1, 255};
             })},
       false,
       midi(0, named("Synth"), {0xF8}),
       std::string(msg::address_invalid)},
      {"network address",
       {with(synth,
             [](Route& r) {
               r.host = core::text::Ipv4{10, 0, 0, 0};
             })},
       false,
       midi(0, named("Synth"), {0xF8}),
       std::string(msg::address_invalid)},
      {"public address",
       {with(synth,
             [](Route& r) {
               // This host address is refused because it lies outside the private ranges.
               r.host = core::text::Ipv4{8, 8, 8, 8};
             })},
       false,
       midi(0, named("Synth"), {0xF8}),
       std::string(msg::address_invalid)},
      {"172.32",
       {with(synth,
             [](Route& r) {
               r.host = core::text::Ipv4{172, 32, 0, 5};
             })},
       false,
       midi(0, named("Synth"), {0xF8}),
       std::string(msg::address_invalid)},
      {"rtp port 65535",
       {with(synth, [](Route& r) { r.port = 65535; })},
       false,
       midi(0, named("Synth"), {0xF8}),
       std::string(msg::address_invalid)},
      {"rtp port 0",
       {with(synth, [](Route& r) { r.port = 0; })},
       false,
       midi(0, named("Synth"), {0xF8}),
       std::string(msg::address_invalid)},
      {"osc port 0",
       {with(mixer, [](Route& r) { r.port = 0; })},
       false,
       osc(0, "mixer"),
       std::string(msg::address_invalid)},
      {"codec", {synth}, false, midi(0, named("Synth"), {0x3C}), "Ongeldige of onvolledige raw MIDI-data"},
      {"realtime in SysEx",
       {synth},
       false,
       midi(0, named("Synth"), {0xF0, 0xF8, 0xF7}),
       std::string(msg::realtime_in_sysex)},
  };
  for (const auto& c : cases) EXPECT_EQ(failure({c.routes, nullptr, c.provider}, {c.event}), c.message) << c.what;

  // These are the accepted neighbours of refused cases. OSC needs one port and may use 65535,
  // while RTP-MIDI also needs the port after it for data, which would be 65536.
  const RouteList ok_routes = {with(mixer, [](Route& r) { r.port = 65535; }), with(synth, [](Route& r) {
                                 r.host = core::text::Ipv4{172, 31, 0, 5};
                               })};
  EXPECT_EQ(failure({ok_routes}, {osc(0, "mixer"), midi(0, named("Synth"), {0xF8})}), "");
}

// More than 1024 packets are refused; exactly 1024 pass.
TEST(BuildPackets, Size) {
  const RouteList routes = {synth};
  // F8 is a complete message in one byte, so 1024 of them make 1024 packets from a single event:
  // the limit counts packets, not events.
  std::vector<std::uint8_t> clock(1024, 0xF8);
  EXPECT_EQ(failure({routes}, {midi(0, named("Synth"), clock)}), "");
  // One more byte gives packet 1025, and the whole plan is refused rather than cut short.
  clock.push_back(0xF8);
  EXPECT_EQ(failure({routes}, {midi(0, named("Synth"), clock)}), msg::plan_too_large);
}

}  // namespace
}  // namespace output
