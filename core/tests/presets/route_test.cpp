#include "core/presets/route.hpp"

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"

namespace core {
namespace {

presets::Device device_with(std::optional<bool> enabled, records::SourceFields fields = {}) {
  return presets::Device{"id-1", "Nord", 1, "0..127", "", std::nullopt, enabled, std::nullopt, std::move(fields)};
}

// `enabled` decides when set; unset, only the source field "active" holding exactly "0" switches off.
TEST(DeviceIsOn, EnabledThenSourceField) {
  const struct {
    std::optional<bool> enabled;
    records::SourceFields fields;
    bool on;
  } cases[] = {
      {std::nullopt, {}, true},
      {std::nullopt, {{"active", "0"}}, false},
      {std::nullopt, {{"active", "00"}}, true},
      {std::nullopt, {{"active", "false"}}, true},
      {std::nullopt, {{"active", ""}}, true},
      {true, {{"active", "0"}}, true},
      {false, {}, false},
      {false, {{"active", "1"}}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(presets::device_is_on(device_with(c.enabled, c.fields)), c.on);
}

// An own destination wins over a port, a non-empty port (even one space) names it, else all ports.
TEST(RouteOfDevice, DestinationThenPortThenAllPorts) {
  const auto settings = presets::default_trigger_settings();
  auto device = device_with(std::nullopt);
  EXPECT_EQ(presets::route_of_device(device, settings), presets::Route{presets::Route::AllPorts{}});

  device.port = " ";
  EXPECT_EQ(presets::route_of_device(device, settings), presets::Route{presets::Route::Named{" "}});

  device.destination = presets::Destination{"d-1", "Zaal", "rtp_midi"};
  EXPECT_EQ(presets::route_of_device(device, settings),
            (presets::Route{presets::Route::ToDestination{{"d-1", "Zaal", "rtp_midi"}}}));
}

// A device switched off gets no route, and the source's sampler none while no external sampler plays.
TEST(RouteOfDevice, NoneForSwitchedOffAndIdleSampler) {
  auto settings = presets::default_trigger_settings();
  EXPECT_EQ(presets::route_of_device(device_with(false), settings), std::nullopt);

  auto sampler = device_with(std::nullopt);
  sampler.source_id = "WF8YgV";
  EXPECT_EQ(presets::route_of_device(sampler, settings), presets::Route{presets::Route::AllPorts{}});
  settings.external_sampler = false;
  EXPECT_EQ(presets::route_of_device(sampler, settings), std::nullopt);
  sampler.source_id = "wf8ygv";
  EXPECT_EQ(presets::route_of_device(sampler, settings), presets::Route{presets::Route::AllPorts{}});
}

// Each kind is tagged by `kind` with its own member.
TEST(RouteWrite, TaggedByKind) {
  EXPECT_EQ(json::canonical_text(presets::route_to_value(presets::Route{presets::Route::AllPorts{}})),
            R"({"kind":"all_ports"})");
  EXPECT_EQ(json::canonical_text(presets::route_to_value(presets::Route{presets::Route::Named{"USB 1"}})),
            R"({"kind":"named","port":"USB 1"})");
  EXPECT_EQ(json::canonical_text(
                presets::route_to_value(presets::Route{presets::Route::ToDestination{{"d", "Zaal", "rtp_midi"}}})),
            R"({"destination":{"id":"d","name":"Zaal","transport":"rtp_midi"},"kind":"destination"})");
}

}  // namespace
}  // namespace core
