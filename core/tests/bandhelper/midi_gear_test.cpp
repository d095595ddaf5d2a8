/*
 * Checks how the port links, the device rows and the preset rows of an export are judged and
 * imported. check_port_destinations looks at the links in the Context alone, import_devices uses
 * them to give a device its destination, and import_presets is handed the devices because program
 * entries name them by source id. A fault ends a step with one message, while doubts are written
 * to the caller's warnings and the record is kept.
 */
#include "core/bandhelper/midi_gear.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/bandhelper/export_fixture.hpp"
#include "core/tests/helpers.hpp"
#include "core/text/derived_id.hpp"

namespace core::bandhelper {
namespace {

using json::Value;
using testing::message_of;

presets::Destination destination(std::string id = "0f000000-0000-4000-8000-000000000001", std::string name = "Net") {
  return {std::move(id), std::move(name), "rtp_midi"};
}

std::string port_name(int i) { return "Poort " + std::to_string(i); }

// The count, the names and the consistency of the port destinations.
TEST(PortDestinations, Checks) {
  Context c = testing::band_context();
  // The limit of 128 counts the linked ports and not the destinations, which are all the same one
  // here.
  for (int i = 0; i < 128; ++i) c.port_destinations[port_name(i)] = destination();
  EXPECT_EQ(message_of(check_port_destinations(c)), "");
  c.port_destinations[port_name(128)] = destination();
  EXPECT_EQ(message_of(check_port_destinations(c)), "Te veel bronpoortkoppelingen");

  // Port A already holds the default destination, and the second link is judged beside it. One id
  // must keep the same details, so a new name under the old id is a contradiction, while a new id
  // may repeat the name. An id may be in braces; a blank name and RTP_MIDI in capitals are
  // refused. All Ports, 0 and the empty name count as broadcast and cannot be linked.
  const struct {
    std::string port;
    presets::Destination second;
    const char* message;
  } cases[] = {
      {"B", destination(), ""},
      {"B", destination("0f000000-0000-4000-8000-000000000001", "Ander"),
       "Bestemmings-ID heeft tegenstrijdige gegevens"},
      {"B", {"{0f000000-0000-4000-8000-000000000002}", "Net", "rtp_midi"}, ""},
      {"B", {"0f000000-0000-4000-8000-000000000002", "  ", "rtp_midi"}, "Ongeldige eigen MIDI-bestemming"},
      {"B", {"0f000000-0000-4000-8000-000000000002", "Net", "RTP_MIDI"}, "Ongeldige eigen MIDI-bestemming"},
      {"All Ports", destination(), "Koppel een benoemde bronpoort, geen broadcast"},
      {"0", destination(), "Koppel een benoemde bronpoort, geen broadcast"},
      {"", destination(), "Koppel een benoemde bronpoort, geen broadcast"},
  };
  for (const auto& k : cases) {
    Context two = testing::band_context();
    two.port_destinations = {{"A", destination()}, {k.port, k.second}};
    EXPECT_EQ(message_of(check_port_destinations(two)), k.message) << k.port;
  }
}

Value device_table(Value rows) { return Value{{"midi_device", std::move(rows)}}; }

// Devices of the taken rows, with their destination and warnings.
TEST(ImportDevices, RowsDestinationsAndWarnings) {
  Context c = testing::band_context();
  c.port_destinations = {{"Studio", destination()}};
  std::vector<std::string> warnings;
  // Row 1 is linked and gives no warning. Row 2 names no port and row 3 one without a link; both
  // are imported with a warning. Row 4 belongs to another project and is left out, so three
  // devices remain. The channel is the number within the text, kanaal 5 giving 5, and numbering 2
  // means 1..128, while a row without the field gets 0..127.
  Value exported =
      device_table({{"1", {{"name", "Synth"}, {"channel", "kanaal 5"}, {"port", "Studio"}, {"numbering", "2"}}},
                    {"2", {{"name", "Alle"}, {"channel", "1"}}},
                    {"3", {{"name", "Buiten"}, {"channel", "1"}, {"port", "Zaal"}}},
                    {"4", {{"name", "Ander"}, {"channel", "1"}, {"projects", "X"}}}});
  const auto devices = import_devices(exported, c, warnings);
  ASSERT_TRUE(devices.ok()) << message_of(devices);
  ASSERT_EQ(devices->size(), 3u);
  const presets::Device& synth = (*devices)[0];
  EXPECT_EQ(synth.id, text::derived_id("device", "1"));
  EXPECT_EQ(synth.channel, 5);
  EXPECT_EQ(synth.numbering, "1..128");
  EXPECT_EQ(synth.destination, destination());
  EXPECT_EQ(synth.source_id, "1");
  // The row is kept as it came, with kanaal 5 unparsed beside the channel number 5.
  EXPECT_EQ(synth.source_fields, (Row{{"channel", "kanaal 5"}, {"name", "Synth"}, {"numbering", "2"}, {"port", "Studio"}}));
  EXPECT_EQ((*devices)[1].numbering, "0..127");
  EXPECT_EQ(warnings,
            (std::vector<std::string>{
                "Bronapparaat 2: All Ports gebruikt alleen MIDI-routes met expliciete broadcast-toestemming",
                "Bronapparaat 3: benoemde bronpoort nog niet aan een eigen bestemming gekoppeld; bereikbaarheid niet "
                "bevestigd"}));
}

// What ends the import among the devices.
TEST(ImportDevices, Refusals) {
  // Channels 0 and 17 and a text without a number share one message, while a number too big for 64
  // bits gets its own. The last three rows leave the link for Studio without a device: port names
  // are compared exactly, so other case or a trailing space does not match, and a row for another
  // user is not imported.
  const struct {
    Value row;
    const char* port;  // with a destination, or null
    const char* message;
  } cases[] = {
      {{{"name", "S"}, {"channel", "1"}, {"numbering", "3"}}, nullptr, "Onbekende MIDI-nummering"},
      {{{"name", "S"}, {"channel", "0"}}, nullptr, "Het MIDI-bronkanaal moet tussen 1 en 16 liggen."},
      {{{"name", "S"}, {"channel", "17"}}, nullptr, "Het MIDI-bronkanaal moet tussen 1 en 16 liggen."},
      {{{"name", "S"}, {"channel", "geen"}}, nullptr, "Het MIDI-bronkanaal moet tussen 1 en 16 liggen."},
      {{{"name", "S"}, {"channel", "99999999999999999999"}}, nullptr, "Getal te groot"},
      {{{"name", ""}, {"channel", "1"}}, nullptr, "MIDI-apparaat ongeldig"},
      {{{"name", "S"}, {"channel", "1"}, {"port", "studio"}},
       "Studio",
       "Bronpoortkoppeling past niet bij een geïmporteerd apparaat"},
      {{{"name", "S"}, {"channel", "1"}, {"port", "Studio "}},
       "Studio",
       "Bronpoortkoppeling past niet bij een geïmporteerd apparaat"},
      {{{"name", "S"}, {"channel", "1"}, {"port", "Studio"}, {"users", "X"}},
       "Studio",
       "Bronpoortkoppeling past niet bij een geïmporteerd apparaat"},
  };
  for (const auto& k : cases) {
    Context c = testing::band_context();
    if (k.port != nullptr) c.port_destinations = {{k.port, destination()}};
    std::vector<std::string> warnings;
    Value exported = device_table({{"1", k.row}});
    EXPECT_EQ(message_of(import_devices(exported, c, warnings)), k.message) << k.row;
  }
}

// The one device has source id D1, which the programs in the rows refer to, and osc_device is
// empty, so an OSC target named in a row counts as missing.
Result<ImportedPresets> presets_of(Value rows, std::vector<std::string>& warnings, bool include_inactive = false) {
  Context c = testing::band_context();
  c.include_inactive = include_inactive;
  presets::Device d;
  d.id = text::derived_id("device", "D1");
  d.channel = 1;
  d.source_id = "D1";
  Value exported{{"midi_preset", std::move(rows)}, {"osc_device", Value::object()}};
  return import_presets(exported, {d}, c, warnings);
}

// Links, pairing, flags and blocking of the presets.
TEST(ImportPresets, LinksPairsAndBlocks) {
  std::vector<std::string> warnings;
  // P1 links to P2 twice and to P9, which does not exist: the repeat stays and P9 goes. P2 is
  // paired with itself and P3 with the inactive P4, which are both faults; a pairedPreset of 0 in
  // P5 means no pairing. P4 is left out, so p[3] below is P5.
  const auto out = presets_of({{"P1",
                                {{"name", "Een"},
                                 {"midiPresets", "P2,P9,P2"},
                                 {"pinned", "1"},
                                 {"pairedPreset", "P2"},
                                 {"midiPrograms", "D1|||3"}}},
                               {"P2", {{"name", "Twee"}, {"pairedPreset", "P2"}, {"midiFile", "a.mid"}}},
                               {"P3", {{"name", "Drie"}, {"pairedPreset", "P4"}}},
                               {"P4", {{"name", "Vier"}, {"active", "0"}}},
                               {"P5", {{"name", "Vijf"}, {"oscMessages", "Weg|/x"}, {"pairedPreset", "0"}}}},
                              warnings);
  ASSERT_TRUE(out.ok()) << message_of(out);
  const auto id = [](const char* key) {
    return std::pair<const std::string, std::string>(key, text::derived_id("preset", key));
  };
  EXPECT_EQ(out->preset_map, (RowIds{id("P1"), id("P2"), id("P3"), id("P5")}));
  const auto& p = out->presets;
  ASSERT_EQ(p.size(), 4u);
  const std::string p2 = text::derived_id("preset", "P2");
  EXPECT_EQ(p[0].trigger.attached, (std::vector<std::string>{p2, p2}));
  EXPECT_TRUE(p[0].trigger.pinned);
  EXPECT_FALSE(p[0].trigger.pinned_breaks);
  // The whole row is kept, the pairing beside it.
  EXPECT_EQ(p[0].source_fields, (Row{{"divadi.paired_preset", p2},
                                     {"midiPresets", "P2,P9,P2"},
                                     {"midiPrograms", "D1|||3"},
                                     {"name", "Een"},
                                     {"pairedPreset", "P2"},
                                     {"pinned", "1"}}));
  // A pairing that fails adds no divadi.paired_preset, and the row stays as it came.
  EXPECT_EQ(p[2].source_fields, (Row{{"name", "Drie"}, {"pairedPreset", "P4"}}));
  EXPECT_EQ(p[0].steps.size(), 1u);
  EXPECT_EQ(p[0].blocked_reason, std::nullopt);
  // P2 has two faults: the MIDI file gives the blocked reason, and the pairing only adds a second
  // warning.
  EXPECT_EQ(p[1].blocked_reason, "SMF-bestand bewaard; afspeelondersteuning ontbreekt");
  EXPECT_TRUE(p[1].steps.empty());
  EXPECT_EQ(p[2].blocked_reason, "Gepaard preset ontbreekt, is uitgesloten of verwijst naar zichzelf");
  // A missing OSC target costs only the OSC part, with a warning, and does not block the preset.
  EXPECT_EQ(p[3].blocked_reason, std::nullopt);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "Preset P2 geblokkeerd: SMF-bestand bewaard; afspeelondersteuning ontbreekt",
                          "Preset P2: Gepaard preset ontbreekt, is uitgesloten of verwijst naar zichzelf",
                          "Preset P3: Gepaard preset ontbreekt, is uitgesloten of verwijst naar zichzelf",
                          "Preset P5: OSC-bestemming Weg staat niet in de export: OSC-deel overgeslagen, bron bewaard",
                      }));

  warnings.clear();
  // With include_inactive the same row is imported, but its trigger is not active.
  const auto all = presets_of({{"P4", {{"name", "Vier"}, {"active", "0"}}}}, warnings, true);
  ASSERT_TRUE(all.ok());
  ASSERT_EQ(all->presets.size(), 1u);
  EXPECT_FALSE(all->presets[0].trigger.active);
}

// A preset that breaks the preset rules ends the import; so does a bad table.
TEST(ImportPresets, Refusals) {
  std::vector<std::string> warnings;
  // A row without a name is a bad preset, but a name that is no string is a fault of the table,
  // which the message names.
  EXPECT_EQ(message_of(presets_of({{"P1", Value::object()}}, warnings)), "Ongeldig MIDI-preset");
  EXPECT_EQ(message_of(presets_of({{"P1", {{"name", 1}}}}, warnings)),
            "Ongeldige exporttabel midi_preset: stringvelden verwacht");
}

}  // namespace
}  // namespace core::bandhelper
