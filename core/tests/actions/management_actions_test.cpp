/*
 * Sends device saves, device removals and preset removals through the action runner and checks the
 * message answered and the document left behind. Items are committed straight into the fixture's
 * document with put and fork, and a request body is then built whose heads are read from that
 * document. For one action the document is lent to the live library and taken back, so the checks
 * that follow see its result. Bodies must be built after the commits they should know of, since a
 * later commit makes their heads out of date.
 */
#include "core/actions/management_actions.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "core/json/equal.hpp"
#include "core/presets/device.hpp"
#include "core/presets/preset.hpp"
#include "core/tests/live_fixture.hpp"

namespace core::actions {
namespace {

using testing::song;

// Expected when the heads a request sends are not the ones the item has now.
const std::string stale = "Dit item is gewijzigd. Lees de versies opnieuw.";
const std::string in_use = "Nog in gebruik. Verwijder eerst de koppelingen in nummers of presets.";

// Takes one digit: 11 zeros and the digit fill the last group of 12, while 10 would make it 13
// long and no longer a UUID.
std::string device_id(int n) { return "d0000000-0000-4000-8000-00000000000" + std::to_string(n); }
std::string preset_id(int n) { return "5e000000-0000-4000-8000-00000000000" + std::to_string(n); }
std::string device_key(int n) { return "device:" + device_id(n); }
std::string preset_key(int n) { return "preset:" + preset_id(n); }

// Numbering differs from the "0..127" that edit() sends, and channel and enabled stay at their
// defaults, so a saved edit can be told from this base.
presets::Device device(int n) {
  presets::Device d;
  d.id = device_id(n);
  d.name = "Keys";
  d.numbering = "1..128";
  return d;
}

presets::Preset preset(int n) {
  presets::Preset p;
  p.id = preset_id(n);
  p.name = "Intro";
  return p;
}

// For the in-use cases the device id is what counts; the message just gives the step some content.
presets::Step step_to(std::string device) {
  return presets::Step{std::move(device), 0, {presets::Message::Control{1, 7, 100}}};
}

// Fits an item without revisions. Sent for an item that has some, it is answered with the stale
// message.
json::Value no_heads() { return json::Value::array(); }

// Kept apart from the gtest class so that a test can also make further libraries of its own, as
// the in-use cases do.
struct DeviceLibrary : testing::LiveFixture {
  // The edit of device 1 as the front end sends it for the device's current heads.
  json::Value edit(const std::string& name = "Keys") {
    // The heads are read at the moment of the call. Destination is left out here, so tests that
    // need one add it to the body.
    return {{"id", device_id(1)},    {"name", name},    {"channel", 2},
            {"numbering", "0..127"}, {"enabled", true}, {"heads", heads(device_key(1))}};
  }
  json::Value removal(const std::string& key, const std::string& id) { return {{"id", id}, {"heads", heads(key)}}; }

  // The stored device 1, which must hold a value.
  presets::Device stored_device() {
    // EXPECT_NE notes a failure but carries on, so the fallback to an empty device keeps a missing
    // value from being dereferenced.
    const json::Value* value = current(device_key(1));
    EXPECT_NE(value, nullptr);
    return value != nullptr ? presets::device_from_value(*value).value() : presets::Device{};
  }
};

class ManagementActions : public ::testing::Test, public DeviceLibrary {};

// Paths of the family that name none of its three actions answer without looking at the body.
TEST_F(ManagementActions, UnknownPaths) {
  // The body is a readable edit, so the path alone explains the refusal: a bare prefix, another
  // action, a trailing slash and a capital letter do not match.
  for (const char* path : {"midi/device/", "midi/device/rename", "midi/device/save/", "midi/device/Save"})
    EXPECT_EQ(message(path, edit()), "Onbekende MIDI-beheeractie") << path;
}

// An edit must hold exactly its seven members (destination may be left off), with heads as an array of texts.
TEST_F(ManagementActions, EditBodiesThatDoNotRead) {
  const auto without = [&](const char* key) {
    json::Value body = edit();
    body.erase(key);
    return body;
  };
  // Replaces a member that edit() has, or adds one it lacks, such as port.
  const auto with = [&](const char* key, json::Value value) {
    json::Value body = edit();
    body[key] = std::move(value);
    return body;
  };
  // Channels 256 and -1 do not fit a byte and fail while reading, whereas 0 and 17 read well and
  // are left to the device check. A channel of 1.0 is refused although it is whole. The arrays
  // give the members by position: six entries are too few, because destination cannot be left off
  // there, eight are too many, and the last has seven but null for heads.
  const json::Value cases[] = {
      without("heads"),
      with("heads", nullptr),
      with("heads", json::Value::array({1})),
      with("port", "IAC"),
      without("name"),
      with("channel", 256),
      with("channel", -1),
      with("channel", 1.0),
      with("enabled", "ja"),
      with("destination", "rtp"),
      json::Value::array({device_id(1), "Keys", 1, "0..127", true, no_heads()}),
      json::Value::array({device_id(1), "Keys", 1, "0..127", true, nullptr, no_heads(), 1}),
      json::Value::array({device_id(1), "Keys", 1, "0..127", true, nullptr, nullptr}),
  };
  for (const auto& body : cases) EXPECT_EQ(message("midi/device/save", body), "Apparaatvelden ongeldig") << body.dump();
  // A refused body commits nothing, not even a revision.
  EXPECT_TRUE(document.store.revisions().empty());

  // The order is id, name, channel, numbering, enabled, destination, heads. Channel 1 differs from
  // the 2 in edit(), so the check below sees this body's value.
  const json::Value positional = json::Value::array({device_id(1), "Keys", 1, "0..127", true, nullptr, no_heads()});
  ASSERT_EQ(message("midi/device/save", positional), "");
  EXPECT_EQ(stored_device().channel, 1);
}

// A new device takes the trimmed name and the edit's values, with no port and no source fields.
TEST_F(ManagementActions, SaveCreatesATrimmedDevice) {
  // Spaces and a tab trim to an empty name, which is refused.
  EXPECT_EQ(message("midi/device/save", edit(" \t ")), "Geef het apparaat een naam");
  json::Value body = edit("  Keys  ");
  body["destination"] = {{"id", device_id(9)}, {"name", "Netwerk"}, {"transport", "rtp_midi"}};
  ASSERT_EQ(message("midi/device/save", body), "");
  // The whole device is compared, so a port or source field that slipped in would fail too.
  presets::Device expected = device(1);
  expected.channel = 2;
  expected.numbering = "0..127";
  expected.enabled = true;
  expected.destination = presets::Destination{device_id(9), "Netwerk", "rtp_midi"};
  EXPECT_EQ(stored_device(), expected);
}

// Saving over an imported device keeps its port and source; a null destination removes its destination.
TEST_F(ManagementActions, SaveKeepsWhatTheEditDoesNotName) {
  presets::Device imported = device(1);
  imported.port = "IAC Bus 1";
  imported.destination = presets::Destination{device_id(9), "Netwerk", "rtp_midi"};
  imported.source_id = "bandhelper";
  imported.source_fields["active"] = "0";
  // Stored before edit() is called, so that the edit carries this version's heads.
  put(device_key(1), presets::device_to_value(imported));

  json::Value body = edit("Synth");
  body["destination"] = nullptr;
  body["enabled"] = false;
  ASSERT_EQ(message("midi/device/save", body), "");
  // Starting from the imported device means port, source_id and source_fields must come through
  // unchanged.
  presets::Device expected = imported;
  expected.name = "Synth";
  expected.channel = 2;
  expected.numbering = "0..127";
  expected.enabled = false;
  expected.destination.reset();
  EXPECT_EQ(stored_device(), expected);
}

// The stored item decides the base: a conflict or an unreadable value is refused, a deletion starts afresh.
TEST_F(ManagementActions, SaveBaseFromTheStoredItem) {
  presets::Device imported = device(1);
  imported.port = "IAC Bus 1";
  put(device_key(1), presets::device_to_value(imported));
  // The deletion is a revision with a head of its own, so a save without heads is stale, while
  // edit() names that head and passes.
  put(device_key(1), std::nullopt);
  json::Value blind = edit();
  blind["heads"] = no_heads();
  EXPECT_EQ(message("midi/device/save", blind), stale);
  ASSERT_EQ(message("midi/device/save", edit()), "");
  // The port of the deleted device does not come back.
  EXPECT_EQ(stored_device().port, "");

  // With just an id the value cannot be read as a device, so there is no base to lay the edit on.
  put(device_key(1), json::Value{{"id", device_id(1)}});
  EXPECT_EQ(message("midi/device/save", edit()), "Apparaat ongeldig");
  // One side holds a device and the other a deletion. The edit names the current heads and is
  // still refused.
  fork(device_key(1), presets::device_to_value(device(1)), std::nullopt);
  EXPECT_EQ(message("midi/device/save", edit()), "Los eerst het apparaatconflict op");
}

// The device check runs on the edited device, its destination first.
TEST_F(ManagementActions, SaveRunsTheDeviceCheck) {
  // Each row changes one member of an otherwise valid edit. Channels 0 and 17 lie just outside 1
  // to 16, and "1..127" mixes the two numberings used elsewhere here.
  const struct {
    const char* key;
    json::Value value;
    std::string expected;
  } cases[] = {
      {"channel", 0, "MIDI-apparaat ongeldig"},
      {"channel", 17, "MIDI-apparaat ongeldig"},
      {"numbering", "1..127", "MIDI-apparaat ongeldig"},
      {"id", "abc", "MIDI-apparaat ongeldig"},
      {"destination",
       {{"id", device_id(9)}, {"name", "Netwerk"}, {"transport", "usb"}},
       "Ongeldige eigen MIDI-bestemming"},
  };
  for (const auto& c : cases) {
    json::Value body = edit();
    body[c.key] = c.value;
    EXPECT_EQ(message("midi/device/save", body), c.expected) << c.key;
  }
  EXPECT_TRUE(document.store.revisions().empty());
}

// A removal names a UUID and the heads of an item that has one current value.
TEST_F(ManagementActions, RemovalRequests) {
  put(device_key(1), presets::device_to_value(device(1)));
  put(preset_key(1), presets::preset_to_value(preset(1)));
  put(device_key(2), std::nullopt);
  put(preset_key(2), presets::preset_to_value(preset(2)));
  // Both sides hold equal values, yet two heads still count as a conflict.
  fork(preset_key(2), presets::preset_to_value(preset(2)), presets::preset_to_value(preset(2)));
  // The rows follow the order of the checks: the body's shape, the id, the state of the item, then
  // the heads. Device 3 was not stored, so its empty heads answer that the item is missing, not
  // that it is stale.
  const struct {
    const char* path;
    json::Value body;
    std::string expected;
  } cases[] = {
      {"midi/device/delete", {{"id", device_id(1)}}, "Verwijderkeuze ongeldig"},
      {"midi/device/delete", {{"id", device_id(1)}, {"heads", nullptr}}, "Verwijderkeuze ongeldig"},
      {"midi/device/delete", {{"id", device_id(1)}, {"heads", no_heads()}, {"name", "x"}}, "Verwijderkeuze ongeldig"},
      {"midi/preset/delete", json::Value::array({preset_id(1)}), "Verwijderkeuze ongeldig"},
      {"midi/device/delete", {{"id", "Keys"}, {"heads", no_heads()}}, "Identiteit ongeldig"},
      {"midi/preset/delete", {{"id", "Intro"}, {"heads", no_heads()}}, "Identiteit ongeldig"},
      {"midi/device/delete", {{"id", device_id(3)}, {"heads", no_heads()}}, "Item ontbreekt of heeft een conflict"},
      {"midi/device/delete", removal(device_key(2), device_id(2)), "Item ontbreekt of heeft een conflict"},
      {"midi/preset/delete", removal(preset_key(2), preset_id(2)), "Item ontbreekt of heeft een conflict"},
      {"midi/device/delete", {{"id", device_id(1)}, {"heads", no_heads()}}, stale},
      {"midi/preset/delete", {{"id", preset_id(1)}, {"heads", no_heads()}}, stale},
  };
  // The rows share one library, which works because a refusal leaves its text unchanged.
  const std::string before = library::library_document_to_text(document);
  for (const auto& c : cases) {
    EXPECT_EQ(message(c.path, c.body), c.expected) << c.path << " " << c.body.dump();
    EXPECT_EQ(library::library_document_to_text(document), before) << c.path << " " << c.body.dump();
  }
  // A removal may also come by position, as id and heads.
  ASSERT_EQ(message("midi/preset/delete", json::Value::array({preset_id(1), heads(preset_key(1))})), "");
  EXPECT_EQ(current(preset_key(1)), nullptr);
  // Removing adds a deletion revision, so the item keeps one head although it has no current
  // value.
  EXPECT_EQ(sync::item_heads(document.store.revisions(), preset_key(1)).size(), 1u);
}

// An item is removed only when nothing refers to it, looking at both sides of a conflict and at exact ids.
TEST_F(ManagementActions, RemovalRefusedWhileInUse) {
  const auto with_steps = [](int n, std::vector<presets::Step> steps) {
    presets::Preset p = preset(n);
    p.steps = std::move(steps);
    return presets::preset_to_value(p);
  };
  // The device is named in the trigger's OSC entry and in no step, so a search through steps alone
  // would miss it.
  const auto with_osc = [](int n, std::string device) {
    presets::Preset p = preset(n);
    p.trigger.osc.push_back(presets::Osc{std::move(device), "/go", std::nullopt, {}});
    return presets::preset_to_value(p);
  };
  const auto attaching = [](int n, std::string id) {
    presets::Preset p = preset(n);
    p.trigger.attached.push_back(std::move(id));
    return presets::preset_to_value(p);
  };
  // The pairing is a plain text under a source field, not a member of the preset.
  const auto pairing = [](int n, std::string id) {
    presets::Preset p = preset(n);
    p.source_fields["divadi.paired_preset"] = std::move(id);
    return presets::preset_to_value(p);
  };
  const json::Value unreadable = {{"id", preset_id(5)}};
  // The only letter in the id is its leading d, so this differs from the stored id in that one
  // character.
  std::string upper = device_id(1);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  records::Song listing = song(1, "Nummer");
  listing.presets = {preset_id(1)};

  // The flag device picks what is removed, device 1 or preset 1, and an empty expected text means
  // the removal succeeds. An unreadable preset stops the removal of a device but not that of a
  // preset, and a use found in preset 2 is answered ahead of the unreadable preset 5. A preset
  // attached to itself does not hold itself back.
  const struct {
    const char* what;
    std::function<void(DeviceLibrary&)> arrange;
    bool device;
    std::string expected;
  } cases[] = {
      {"step", [&](auto& f) { f.put(preset_key(2), with_steps(2, {step_to(device_id(1))})); }, true, in_use},
      {"osc only", [&](auto& f) { f.put(preset_key(2), with_osc(2, device_id(1))); }, true, in_use},
      {"one side of a conflict",
       [&](auto& f) {
         f.put(preset_key(2), presets::preset_to_value(preset(2)));
         f.fork(preset_key(2), presets::preset_to_value(preset(2)), with_steps(2, {step_to(device_id(1))}));
       },
       true, in_use},
      {"other case", [&](auto& f) { f.put(preset_key(2), with_steps(2, {step_to(upper)})); }, true, ""},
      {"port name", [&](auto& f) { f.put(preset_key(2), with_steps(2, {step_to("Keys")})); }, true, ""},
      {"unreadable preset", [&](auto& f) { f.put(preset_key(5), unreadable); }, true, "Preset ongeldig"},
      {"use before the unreadable one",
       [&](auto& f) {
         f.put(preset_key(2), with_osc(2, device_id(1)));
         f.put(preset_key(5), unreadable);
       },
       true, in_use},
      {"song list", [&](auto& f) { f.put(listing); }, false, in_use},
      {"attached", [&](auto& f) { f.put(preset_key(2), attaching(2, preset_id(1))); }, false, in_use},
      {"paired", [&](auto& f) { f.put(preset_key(2), pairing(2, preset_id(1))); }, false, in_use},
      {"attached by itself", [&](auto& f) { f.put(preset_key(1), attaching(1, preset_id(1))); }, false, ""},
      {"unreadable preset", [&](auto& f) { f.put(preset_key(5), unreadable); }, false, ""},
      {"other shapes",
       [&](auto& f) {
         // Here presets is a text instead of a list, so it is no reference although it equals the
         // id.
         f.put("song:x", json::Value{{"presets", preset_id(1)}});
       },
       false, ""},
  };
  for (const auto& c : cases) {
    // A fresh library for each row, since some rows remove the item and the arrangements would
    // otherwise pile up.
    DeviceLibrary f;
    f.put(device_key(1), presets::device_to_value(device(1)));
    f.put(preset_key(1), presets::preset_to_value(preset(1)));
    c.arrange(f);
    const std::string key = c.device ? device_key(1) : preset_key(1);
    const std::string path = c.device ? "midi/device/delete" : "midi/preset/delete";
    const std::string id = c.device ? device_id(1) : preset_id(1);
    // The heads are read after the arrangement, which may have written the item again, as the row
    // attached by itself does.
    EXPECT_EQ(f.message(path, f.removal(key, id)), c.expected) << c.what;
    // The item is gone exactly when success was expected.
    EXPECT_EQ(f.current(key) == nullptr, c.expected.empty()) << c.what;
  }
}

// A change whose save fails answers the save's message and leaves the document as it was.
TEST_F(ManagementActions, FailedSaveLeavesTheDocument) {
  put(device_key(2), presets::device_to_value(device(2)));
  put(preset_key(1), presets::preset_to_value(preset(1)));
  // Comes after the commits above, which the two removals below need.
  break_saving();
  // Taken from a direct save to the same broken path, so the test does not depend on the wording
  // of the message.
  const std::string expected = library::save_document(live.library, document).error().message;
  const std::string before = library::library_document_to_text(document);
  EXPECT_EQ(message("midi/device/save", edit()), expected);
  // The heads still match because the failed save before it left the document alone.
  EXPECT_EQ(message("midi/device/delete", removal(device_key(2), device_id(2))), expected);
  EXPECT_EQ(message("midi/preset/delete", removal(preset_key(1), preset_id(1))), expected);
  EXPECT_EQ(library::library_document_to_text(document), before);
}

}  // namespace
}  // namespace core::actions
