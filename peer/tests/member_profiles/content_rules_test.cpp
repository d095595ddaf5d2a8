/*
 * Checks the content rules for profile documents and for the patches that change them, mostly by
 * altering one thing in a valid sample and comparing the verdict with the expected one. The two
 * checkers answer in opposite senses: check_preferences returns true for a good document, while
 * check_profile returns true when a list contains a bad patch. Each table row works on its own
 * fresh sample, so rows can be added, removed or reordered freely.
 */
#include "peer/member_profiles/content_rules.hpp"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "peer/tests/member_profiles/profile_fixtures.hpp"

namespace peer::member_profiles {
namespace {

using test::valid_document;
using test::valid_mix;
using core::json::Value;

// One row: an edit made to a fresh valid document, and whether the result must still pass. The
// name appears in the failure message.
struct DocumentCase {
  const char* name;
  std::function<void(Value&)> change;
  bool passes;
};

// A null custom stands for no colours; the rows show that "dark" may go without them and "custom"
// may not.
Value theme(const char* choice, Value custom) { return {{"choice", choice}, {"custom", std::move(custom)}}; }
// Only the background varies. The other three colours are valid, one of them in mixed case, so a
// refusal comes down to bg.
Value colours(const char* bg) { return {{"bg", bg}, {"panel", "#000000"}, {"text", "#FFFFFF"}, {"accent", "#a1B2c3"}}; }

// Builds a list of distinct channels, each in an allowed form: the numbers 1 to 32 first, then the
// four named ones. A count of 35 ends at "fx3" and 36 adds "drums"; larger counts still give 36.
// Because no item repeats, the row with 36 fails on length alone.
Value channels(int count) {
  Value list = Value::array();
  for (int n = 1; n <= 32 && static_cast<int>(list.size()) < count; ++n) list.push_back(n);
  for (const char* named : {"fx1", "fx2", "fx3", "drums"})
    if (static_cast<int>(list.size()) < count) list.push_back(named);
  return list;
}

// The document rules, setting by setting, at and past each range's ends.
TEST(MemberProfileContent, DocumentRules) {
  // The three helpers must return references. With a plain auto result they would hand back
  // copies, and the edits in the rows would be lost.
  auto mix = [](Value& d) -> Value& { return d["preferences"]["mix"]; };
  auto setlist = [](Value& d) -> Value& { return d["preferences"]["setlist"]; };
  auto profile = [](Value& d) -> Value& { return d["mix_profiles"]["Zang"]["A"]; };
  const DocumentCase cases[] = {
      {"valid", [](Value&) {}, true},
      {"all sections empty",
       [](Value& d) {
         // Both sections and both preference groups stay present but empty: settings may be left
         // out, whereas the row without "setlist" shows that the groups may not.
         d = {{"preferences", {{"mix", Value::object()}, {"setlist", Value::object()}}},
              {"mix_profiles", Value::object()}};
       },
       true},
      {"third member", [](Value& d) { d["extra"] = 1; }, false},
      {"no setlist", [](Value& d) { d["preferences"].erase("setlist"); }, false},
      {"setlist not an object", [&](Value& d) { setlist(d) = Value::array(); }, false},
      {"unknown setting", [&](Value& d) { mix(d)["lyricFont"] = 20; }, false},
      {"mix colour off", [&](Value& d) { mix(d)["colorMode"] = "off"; }, true},
      {"setlist colour off", [&](Value& d) { setlist(d)["colorMode"] = "off"; }, false},
      {"song info", [&](Value& d) { mix(d)["songInfo"] = "none"; }, true},
      {"guitar mode", [&](Value& d) { mix(d)["guitarMode"] = "Drop"; }, false},
      {"lyric font 8", [&](Value& d) { setlist(d)["lyricFont"] = 8; }, true},
      {"lyric font 48", [&](Value& d) { setlist(d)["lyricFont"] = 48; }, true},
      {"lyric font 7", [&](Value& d) { setlist(d)["lyricFont"] = 7; }, false},
      {"lyric font 49", [&](Value& d) { setlist(d)["lyricFont"] = 49; }, false},
      {"lyric font 12.0", [&](Value& d) { setlist(d)["lyricFont"] = 12.0; }, false},
      {"list font 12 and 28", [&](Value& d) { setlist(d)["listFont"] = 28; }, true},
      {"list font 11", [&](Value& d) { setlist(d)["listFont"] = 11; }, false},
      {"list font 29", [&](Value& d) { setlist(d)["listFont"] = 29; }, false},
      {"show chords text", [&](Value& d) { setlist(d)["showChords"] = "true"; }, false},
      {"theme dark without custom", [&](Value& d) { mix(d)["theme"] = theme("dark", nullptr); }, true},
      {"theme custom without custom", [&](Value& d) { mix(d)["theme"] = theme("custom", nullptr); }, false},
      {"theme custom mixed case", [&](Value& d) { setlist(d)["theme"] = theme("custom", colours("#aBcDeF")); }, true},
      {"colour of five digits", [&](Value& d) { setlist(d)["theme"] = theme("light", colours("#abcde")); }, false},
      {"colour of seven digits", [&](Value& d) { setlist(d)["theme"] = theme("light", colours("#abcdef0")); }, false},
      {"colour letter after F", [&](Value& d) { setlist(d)["theme"] = theme("light", colours("#abcdeg")); }, false},
      {"theme extra member",
       [&](Value& d) {
         // The first two members form a pair that passes in an earlier row, so the extra one is
         // the cause of the refusal.
         mix(d)["theme"] = {{"choice", "dark"}, {"custom", nullptr}, {"x", 1}};
       },
       false},
      {"35 channels", [&](Value& d) { mix(d)["channelOrder"] = channels(35); }, true},
      {"36 channels", [&](Value& d) { mix(d)["channelOrder"] = channels(36); }, false},
      {"5 and \"5\"",
       [&](Value& d) {
         // Number and text are both accepted forms, but here they name the same channel, which
         // counts as a duplicate.
         mix(d)["channelOrder"] = {5, "5"};
       },
       false},
      {"channel texts",
       [&](Value& d) {
         // Text forms are compared strictly: "7" and "32" pass here, while "05" and "+5" fail
         // below although they would parse to 5.
         mix(d)["channelOrder"] = {"7", "32", "fx3", "drums"};
       },
       true},
      {"channel 05", [&](Value& d) { mix(d)["channelOrder"] = {"05"}; }, false},
      {"channel +5", [&](Value& d) { mix(d)["channelOrder"] = {"+5"}; }, false},
      {"channel \"0\"", [&](Value& d) { mix(d)["channelOrder"] = {"0"}; }, false},
      {"channel \"33\"", [&](Value& d) { mix(d)["channelOrder"] = {"33"}; }, false},
      {"channel fx4", [&](Value& d) { mix(d)["channelOrder"] = {"fx4"}; }, false},
      {"channel empty text", [&](Value& d) { mix(d)["channelOrder"] = {""}; }, false},
      {"channel 0", [&](Value& d) { mix(d)["channelOrder"] = {0}; }, false},
      {"channel 5.0", [&](Value& d) { mix(d)["channelOrder"] = {5.0}; }, false},
      {"bus equals right bus", [&](Value& d) { profile(d)["right_bus"] = 1; }, false},
      {"bus 3.0", [&](Value& d) { profile(d)["bus"] = 3.0; }, false},
      {"bus 17", [&](Value& d) { profile(d)["bus"] = 17; }, false},
      {"master -90", [&](Value& d) { profile(d)["master_db"] = -90; }, true},
      {"master 10", [&](Value& d) { profile(d)["master_db"] = 10; }, true},
      {"master 10.5", [&](Value& d) { profile(d)["master_db"] = 10.5; }, false},
      {"15 sends", [&](Value& d) { profile(d)["sends"].erase("32"); }, false},
      {"send 16 for 32",
       [&](Value& d) {
         // Swaps one key and leaves the number of sends unchanged, so the rule has to look at
         // which channels are present and not just count them. The copy must come before the
         // erase, which removes its source.
         auto& s = profile(d)["sends"];
         s["16"] = s["32"];
         s.erase("32");
       },
       false},
      {"pan -100", [&](Value& d) { profile(d)["sends"]["20"]["pan"] = -100; }, true},
      {"pan 100.5", [&](Value& d) { profile(d)["sends"]["20"]["pan"] = 100.5; }, false},
      {"send level -90.5", [&](Value& d) { profile(d)["sends"]["20"]["level_db"] = -90.5; }, false},
      {"only B",
       [](Value& d) {
         // Replaces the whole profile, side A included; one side is enough, whichever it is.
         d["mix_profiles"]["Zang"] = {{"B", valid_mix()}};
       },
       true},
      {"A, B and C",
       [](Value& d) {
         d["mix_profiles"]["Zang"] = {{"A", valid_mix()}, {"B", valid_mix()}, {"C", valid_mix()}};
       },
       false},
      {"no sides", [](Value& d) { d["mix_profiles"]["Zang"] = Value::object(); }, false},
      {"name with leading space",
       [](Value& d) {
         d["mix_profiles"][" Zang"] = {{"A", valid_mix()}};
       },
       false},
      {"name of 80 four-byte characters",
       [](Value& d) {
         // Eighty characters of four bytes make 320 bytes and still pass, so the document rule
         // counts characters. The next row fails with 81 characters in just 81 bytes.
         std::string n;
         for (int i = 0; i < 80; ++i) n += "\xF0\x9F\x8E\xB8";
         d["mix_profiles"][n] = {{"A", valid_mix()}};
       },
       true},
      {"name of 81 characters",
       [](Value& d) {
         d["mix_profiles"][std::string(81, 'x')] = {{"A", valid_mix()}};
       },
       false},
      {"300 profiles",
       [](Value& d) {
         // Starts at 1 because the sample already holds "Zang": 299 added profiles and that one
         // make 300, the largest number allowed.
         for (int i = 1; i < 300; ++i) d["mix_profiles"]["p" + std::to_string(i)] = {{"A", valid_mix()}};
       },
       true},
      {"301 profiles",
       [](Value& d) {
         // Adds 300 to the one already there, giving 301.
         for (int i = 1; i < 301; ++i) d["mix_profiles"]["p" + std::to_string(i)] = {{"A", valid_mix()}};
       },
       false},
  };
  for (const auto& c : cases) {
    Value document = valid_document();
    c.change(document);
    EXPECT_EQ(check_preferences(document), c.passes) << c.name;
  }
}

// One row for a patch. Here passes means that the patch is acceptable, the reverse of what
// check_profile returns.
struct PatchCase {
  const char* name;
  std::function<void(Patch&)> change;
  bool passes;
};

// Wraps the number 1 in one array per level: nested(2) gives [[1]], and nested(0) the bare number.
Value nested(std::size_t levels) {
  Value v = 1;
  for (std::size_t i = 0; i < levels; ++i) v = Value::array({v});
  return v;
}

// The patch rules, from the patch's own fields to what its section allows.
TEST(MemberProfileContent, PatchRules) {
  // The fields are id, at, base revision, section, path, value and remove. The path and value set
  // the lyric font to 20, inside its range of 8 to 48.
  const auto base = [] { return Patch{"p-1", 5, 3, "preferences", {"setlist", "lyricFont"}, 20, false}; };
  // One past the largest accepted integer, so 2^53. From there on a double can no longer tell
  // every whole number from its neighbour.
  constexpr std::uint64_t past_exact = max_exact_integer + 1;
  const PatchCase cases[] = {
      {"valid", [](Patch&) {}, true},
      {"id blank", [](Patch& p) { p.id = "  "; }, false},
      {"id of 161 bytes", [](Patch& p) { p.id = std::string(161, 'i'); }, false},
      {"id with a tab", [](Patch& p) { p.id = "a\tb"; }, false},
      {"at 2^53 - 1", [](Patch& p) { p.at = max_exact_integer; }, true},
      {"at 2^53", [=](Patch& p) { p.at = past_exact; }, false},
      {"base revision 2^53", [=](Patch& p) { p.base_revision = past_exact; }, false},
      {"no base revision", [](Patch& p) { p.base_revision.reset(); }, true},
      {"path of 5",
       [](Patch& p) {
         p.path = {"a", "b", "c", "d", "e"};
       },
       false},
      {"empty path", [](Patch& p) { p.path.clear(); }, false},
      {"mixer section setting",
       [](Patch& p) {
         // The setting exists, but in the setlist group; a patch follows the same grouping as the
         // document.
         p.path = {"mix", "lyricFont"};
       },
       false},
      {"setting out of range", [](Patch& p) { p.value = 49; }, false},
      {"other section", [](Patch& p) { p.section = "devices"; }, false},
      {"removal with value", [](Patch& p) { p.remove = true; }, false},
      {"removal with null",
       [](Patch& p) {
         // Both fields have to change together: the row above keeps the value 20 with remove set
         // and is refused.
         p.remove = true;
         p.value = nullptr;
       },
       true},
      {"mix profile",
       [](Patch& p) {
         // In this section the path is a profile name and a side, and the value is a complete mix.
         p.section = "mix_profiles";
         p.path = {"Zang", "B"};
         p.value = valid_mix();
       },
       true},
      {"mix profile side C",
       [](Patch& p) {
         p.section = "mix_profiles";
         p.path = {"Zang", "C"};
         p.value = valid_mix();
       },
       false},
      {"mix profile bad mix",
       [](Patch& p) {
         p.section = "mix_profiles";
         p.path = {"Zang", "A"};
         p.value = 1;
       },
       false},
      {"mix profile name of 320 bytes",
       [](Patch& p) {
         // The same 320-byte name passes as a key in a document but not as part of a patch path.
         // The patch is a proper removal with a null value, which leaves the name as the reason.
         p.section = "mix_profiles";
         std::string n;
         for (int i = 0; i < 80; ++i) n += "\xF0\x9F\x8E\xB8";
         p.path = {n, "A"};
         p.value = nullptr;
         p.remove = true;
       },
       false},
      {"constructor deep inside",
       [](Patch& p) {
         p.value = {{"a", {{"b", {{"constructor", 1}}}}}};
       },
       false},
      {"__proto__",
       [](Patch& p) {
         p.value = {{"__proto__", 1}};
       },
       false},
      {"prototype",
       [](Patch& p) {
         p.value = Value::array({{{"prototype", 1}}});
       },
       false},
      {"key of 161 bytes",
       [](Patch& p) {
         p.value = {{std::string(161, 'k'), 1}};
       },
       false},
      {"25 levels", [](Patch& p) { p.value = nested(25); }, false},
      {"4,097 items",
       [](Patch& p) {
         p.value = Value::array();
         // Counts from 0 through 4096, which is 4,097 items.
         for (int i = 0; i < 4097; ++i) p.value.push_back(i);
       },
       false},
      {"text of 262,145 bytes", [](Patch& p) { p.value = std::string(262'145, 't'); }, false},
  };
  for (const auto& c : cases) {
    Patch patch = base();
    c.change(patch);
    const Patch list[] = {patch};
    // The expectation is negated because check_profile reports true for a bad patch.
    EXPECT_EQ(check_profile(list), !c.passes) << c.name;
  }
}

// The first bad patch decides; no patches pass.
TEST(MemberProfileContent, PatchListStopsAtFirstBadPatch) {
  // A removal without a base revision and with time 0, all of which is allowed.
  const Patch good{"a", 0, std::nullopt, "preferences", {"mix", "theme"}, nullptr, true};
  Patch bad = good;
  bad.id = "b";
  bad.section = "devices";
  // The bad patch stands between two good ones, so neither a good start nor a good end may hide
  // it.
  const Patch mixed[] = {good, bad, good};
  const Patch goods[] = {good, good};
  // An empty list contains nothing bad, so the answer is false.
  EXPECT_FALSE(check_profile(std::span<const Patch>()));
  EXPECT_FALSE(check_profile(goods));
  EXPECT_TRUE(check_profile(mixed));
}

}  // namespace
}  // namespace peer::member_profiles
