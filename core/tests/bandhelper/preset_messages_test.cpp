/*
 * Checks how the message fields of one preset row become steps and OSC messages. Each test passes
 * a row to convert, which uses the same devices, OSC rows and context throughout, so only the row
 * decides the outcome. Programs, controllers and raw MIDI become steps in that order, and OSC
 * messages go to a list of their own, with warnings for missing targets; a fault gives one message
 * instead.
 */
#include "core/bandhelper/preset_messages.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/tests/bandhelper/export_fixture.hpp"
#include "core/tests/helpers.hpp"

namespace core::bandhelper {
namespace {

using presets::BankMessage;
using presets::ControlMessage;
using presets::Message;
using presets::Osc;
using presets::OscValue;
using presets::ProgramMessage;
using presets::RawMessage;
using presets::Step;
using testing::message_of;

constexpr const char* d1 = "de000000-0000-4000-8000-000000000001";

// Uit copies D1 but is inactive: an entry for it gives no step and no fault.
std::vector<presets::Device> devices() {
  presets::Device d;
  d.id = d1;
  d.channel = 3;
  d.source_id = "D1";
  presets::Device off = d;
  off.id = "de000000-0000-4000-8000-000000000002";
  off.source_id = "Uit";
  off.source_fields = {{"active", "0"}};
  return {d, off};
}

// Entries for the inactive Stil and for Ander, of another project, are dropped without a word,
// while a name that is not a key here, such as Weg, gives a warning.
const Rows osc_rows{{"Mixer", Row{}}, {"Stil", Row{{"active", "0"}}}, {"Ander", Row{{"projects", "X"}}}};

Result<PresetMessages> convert(Row row) {
  static const FieldNames cue_fields(cue_field_names, {});
  return convert_preset_messages(RowFields(row, cue_fields), devices(), osc_rows, testing::band_context());
}

// A refusal fails the test here, so the empty list it returns cannot pass for a row without
// messages.
std::vector<Step> steps_of(Row row) {
  auto out = convert(std::move(row));
  EXPECT_TRUE(out.ok()) << message_of(out);
  return out.ok() ? out->steps : std::vector<Step>{};
}

// The legacy program list has one entry per channel, so one entry and 15 commas make the 16 that
// it needs.
std::string sixteen(std::string first) { return first + std::string(15, ','); }

// Program entries, legacy per channel to the row's port or per device.
TEST(PresetMessages, Programs) {
  // The place in the list is the channel: the second entry goes to channel 2. The parts are MSB,
  // LSB and program, and an empty bank part stays unset. Without a port the step goes to All
  // Ports; port 0 gives no step.
  EXPECT_EQ(steps_of({{"midiPrograms", sixteen("0|0|5")}}),
            (std::vector<Step>{{"All Ports", 0, Message{ProgramMessage{1, 0, 0, 5}}}}));
  EXPECT_EQ(steps_of({{"midiPrograms", "||,1|2|3" + std::string(14, ',')}, {"port", "Studio"}}),
            (std::vector<Step>{{"port:Studio", 0, Message{ProgramMessage{2, 1, 2, 3}}}}));
  EXPECT_TRUE(steps_of({{"midiPrograms", sixteen("0|0|5")}, {"port", "0"}}).empty());
  EXPECT_EQ(steps_of({{"midiPrograms", "0|0|1" + std::string(15, ',') + "||7"}}),
            (std::vector<Step>{{"All Ports", 0, Message{ProgramMessage{1, 0, 0, 1}}},
                               {"All Ports", 0, Message{ProgramMessage{16, std::nullopt, std::nullopt, 7}}}}));
  // With four parts the first names a device, whose channel 3 is used. D1|0|3| gives only a bank
  // message and D1||| nothing. Geen is unknown, so its 999, x and y are not refused.
  EXPECT_EQ(steps_of({{"midiPrograms", "D1|||12,D1|0|3|,D1|||,Geen|999|x|y"}}),
            (std::vector<Step>{{d1, 0, Message{ProgramMessage{3, std::nullopt, std::nullopt, 12}}},
                               {d1, 0, Message{BankMessage{3, 0, 3}}}}));
  EXPECT_TRUE(steps_of({{"midiPrograms", "Uit|||12"}}).empty());
}

// Controllers need a number and a value; raw MIDI goes to its device or port.
TEST(PresetMessages, ControllersAndRaw) {
  EXPECT_EQ(steps_of({{"midiControllers", "D1|7|,D1||100,D1|7|100"}}),
            (std::vector<Step>{{d1, 0, Message{ControlMessage{3, 7, 100}}}}));
  EXPECT_EQ(steps_of({{"midiRaw", "F0 7E 7F 09 01 F7 // reset"}, {"midiDevice", "D1"}}),
            (std::vector<Step>{{d1, 0, Message{RawMessage{{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}}}}));
  EXPECT_EQ(steps_of({{"midiRaw", "c0 05"}, {"port", "Studio"}}),
            (std::vector<Step>{{"port:Studio", 0, Message{RawMessage{{0xC0, 0x05}}}}}));
  // zz is no hex, yet there is no fault: the text is not judged when the device is unknown or the
  // port is 0.
  EXPECT_TRUE(steps_of({{"midiRaw", "zz"}, {"midiDevice", "Geen"}}).empty());
  EXPECT_TRUE(steps_of({{"midiRaw", "zz"}, {"port", "0"}}).empty());
  EXPECT_TRUE(steps_of({{"midiRaw", " /* leeg */ "}}).empty());
  // Programs, then controllers, then raw, whatever the field order.
  const auto all = steps_of({{"midiRaw", "F8"}, {"midiControllers", "D1|1|2"}, {"midiPrograms", "D1|||4"}});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<ProgramMessage>(all[0].message.kind));
  EXPECT_TRUE(std::holds_alternative<ControlMessage>(all[1].message.kind));
  EXPECT_TRUE(std::holds_alternative<RawMessage>(all[2].message.kind));
}

// OSC entries with their typed arguments, missing and left-out targets.
TEST(PresetMessages, Osc) {
  const auto out = convert({{"oscMessages",
                             "Mixer|/ch/1/mix/on|1(i),Mixer|/x|,Mixer|/y|1.5(f)|tekst(s),Weg|/z,"
                             "Stil|/a|1(i),Ander|/b"}});
  ASSERT_TRUE(out.ok()) << message_of(out);
  // The first argument is the value and later ones go to extra; a trailing empty part, as in /x|,
  // means no argument.
  EXPECT_EQ(out->osc, (std::vector<Osc>{{"osc:Mixer", "/ch/1/mix/on", OscValue{1}, {}},
                                        {"osc:Mixer", "/x", std::nullopt, {}},
                                        {"osc:Mixer", "/y", OscValue{1.5f}, {OscValue{std::string("tekst")}}}}));
  EXPECT_EQ(
      out->warnings,
      (std::vector<std::string>{"OSC-bestemming Weg staat niet in de export: OSC-deel overgeslagen, bron bewaard"}));
}

// Each fault's message; an earlier part decides before a MIDI file.
TEST(PresetMessages, Messages) {
  // The legacy list fails with 17 entries as it does with 1. An OSC address is judged even for
  // Weg, which is not in the export. The raw limit counts blanks too, so 32001 of them and F8 are
  // too long. A note-on 90 needs two data bytes, and 1e99 exceeds what a float holds, about
  // 3.4e38.
  const struct {
    Row row;
    const char* message;
  } cases[] = {
      {{{"midiPrograms", "1|2|3"}}, "De geïmporteerde programmalijst moet 16 kanalen hebben."},
      {{{"midiPrograms", sixteen("1|2|3") + ","}}, "De geïmporteerde programmalijst moet 16 kanalen hebben."},
      {{{"midiPrograms", "1|2|3" + std::string(14, ',') + ",1|2"}}, "Ongeldig legacy-programma"},
      {{{"midiPrograms", "D1|||1,D1|1|2"}}, "Programma verwacht apparaat|MSB|LSB|programma"},
      {{{"midiPrograms", "D1|128||"}}, "De MIDI-bronwaarde moet tussen 0 en 127 liggen."},
      {{{"midiPrograms", "D1|-1||"}}, "De MIDI-bronwaarde moet tussen 0 en 127 liggen."},
      {{{"midiControllers", "D1|7"}}, "Controller verwacht apparaat|nummer|waarde"},
      {{{"midiRaw", "F0 7E /* open"}}, "Onvolledig MIDI-commentaar"},
      {{{"midiRaw", "F"}}, "Ongeldig raw MIDI-token"},
      {{{"midiRaw", "90 40"}}, "Ongeldige of onvolledige raw MIDI-data"},
      {{{"midiRaw", std::string(32001, ' ') + "F8"}}, "Raw MIDI is te lang"},
      {{{"oscMessages", "Mixer"}}, "Ongeldig OSC-bronitem"},
      {{{"oscMessages", "Weg|/a b"}}, "OSC-adres moet met / beginnen en mag geen spaties bevatten"},
      {{{"oscMessages", "Mixer|x"}}, "OSC-adres moet met / beginnen en mag geen spaties bevatten"},
      {{{"oscMessages", "Mixer|/x||1(i)"}}, "Leeg OSC-argument"},
      {{{"oscMessages", "Mixer|/x|1(d)"}}, "Onbekend OSC-type"},
      {{{"oscMessages", "Mixer|/x|1.5(i)"}}, "Ongeldig OSC-getal"},
      {{{"oscMessages", "Mixer|/x|+-1(i)"}}, "Ongeldig OSC-getal"},
      {{{"oscMessages", "Mixer|/x|1e99(f)"}}, "Ongeldig OSC-bericht"},
      {{{"midiFile", "intro.mid"}, {"midiPrograms", "D1|||1"}}, "SMF-bestand bewaard; afspeelondersteuning ontbreekt"},
      {{{"midiFile", "intro.mid"}, {"midiControllers", "D1"}}, "Controller verwacht apparaat|nummer|waarde"},
  };
  for (const auto& c : cases) EXPECT_EQ(message_of(convert(c.row)), c.message) << c.message;
}

// Sixteen arguments in all pass the reading, seventeen pieces after the key do not.
TEST(PresetMessages, OscArgumentCount) {
  std::string entry = "Mixer|/x";
  for (int i = 0; i < 15; ++i) entry += "|" + std::to_string(i) + "(i)";
  const auto fifteen = convert({{"oscMessages", entry}});
  ASSERT_TRUE(fifteen.ok()) << message_of(fifteen);
  // The address and 15 arguments make 16 pieces; the first argument is the value, which leaves 14
  // extra.
  EXPECT_EQ(fifteen->osc[0].extra.size(), 14u);
  EXPECT_EQ(message_of(convert({{"oscMessages", entry + "|1(i)"}})), "Ongeldig OSC-bronitem");
}

}  // namespace
}  // namespace core::bandhelper
