// Trigger planning cost: the plan of a song with 64 attached presets, all of
// them planned, each with a program change, a control change and an OSC
// message to a listed device, pauses after the components and between the
// presets. Presets and devices are found by linear search, so this is the
// plan's worst ordinary shape; the time is per plan.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/presets/trigger_steps.hpp"

namespace {

std::string uuid(int i) {
  const std::string digits = std::to_string(i);
  return "1b4e28ba-2fa1-41d2-883f-" + std::string(12 - digits.size(), '0') + digits;
}

struct Library {
  std::vector<core::presets::Preset> presets;
  std::vector<core::presets::Device> devices;
  core::presets::TriggerSettings settings = core::presets::default_trigger_settings();
  core::records::Song song;
};

Library library_of(int preset_count) {
  Library library;
  core::presets::Device device;
  device.id = uuid(10'000);
  device.name = "Nord";
  device.numbering = "0..127";
  device.port = "USB 1";
  library.devices.push_back(device);
  for (int i = 0; i < preset_count; ++i) {
    core::presets::Preset preset;
    preset.id = uuid(i);
    preset.name = "Preset " + std::to_string(i);
    preset.steps = {
        core::presets::Step{
            device.id, 20,
            core::presets::Message{core::presets::ProgramMessage{1, 0, 1, static_cast<std::uint8_t>(i)}}},
        core::presets::Step{device.id, 10, core::presets::Message{core::presets::ControlMessage{1, 7, 100}}}};
    preset.trigger.osc = {
        core::presets::Osc{"Mixer", "/scene/" + std::to_string(i), core::presets::OscValue{std::int32_t{i}}, {}}};
    library.presets.push_back(std::move(preset));
    library.song.presets.push_back(uuid(i));
  }
  library.song.id = uuid(20'000);
  library.song.title = "Nummer";
  library.settings.all_presets = true;
  library.settings.between_presets_ms = 50;
  library.settings.after_component_ms = 5;
  return library;
}

void BM_TriggerPlan64Presets(benchmark::State& state) {
  const Library library = library_of(64);
  for (auto _ : state) {
    auto plan = core::presets::song_trigger_steps(library.song, library.presets, library.devices, library.settings);
    if (!plan.ok() || plan->events.size() != 192) std::abort();
    benchmark::DoNotOptimize(plan);
  }
}
BENCHMARK(BM_TriggerPlan64Presets)->Unit(benchmark::kMicrosecond);

}  // namespace
