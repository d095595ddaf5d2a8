/*
 * Checks which stored sample choices load and which are refused, and with what message. The cases
 * start from one valid JSON value; most alter a single member, others alter the finished text or
 * replace it. Each text goes to disk as raw bytes, is read through load_choice_file, and is then
 * compared with the file again. The messages separate a file that cannot be read, one that is too
 * large, one whose JSON or members are broken, and one that parses but holds a value outside its
 * limits.
 */
#include "network/sample_choice/choice.hpp"

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "core/json/canonical.hpp"
#include "core/json/value.hpp"

namespace network::sample_choice {
namespace {

namespace fs = std::filesystem;
using core::json::Value;

// Built anew on each call, so a change made for one case cannot reach the next.
Value choice_value() {
  return {{"version", 1},
          {"scope", "0123456789abcdef0123456789abcdef"},
          {"leader",
           {{"version", 1},
            {"leader", "0b8e6f1c-3a1d-4e2b-9f00-aabbccddeeff"},
            {"milliseconds", 1'700'000'000'000},
            {"counter", 0},
            {"choice", "1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00"}}},
          {"revision", 5},
          {"route", "usb"},
          {"name", "Toetsen"}};
}

// Edits the JSON value and not a Choice, so a case can add, drop or retype members that a Choice
// has no way to express, such as "extra" or a missing "revision".
std::string text_with(const std::function<void(Value&)>& change) {
  Value v = choice_value();
  change(v);
  return core::json::canonical_text(v);
}

// The name also becomes the file's name, so it must be unique and hold no slash.
struct Case {
  const char* name;
  std::string content;  // "<none>": no file; "<dir>": a folder
  std::string message;  // empty: loads
};

// What reading the stored choice gives for each kind of file; the file is
// never changed by it.
TEST(SampleChoiceFile, Loading) {
  const std::string valid = text_with([](Value&) {});
  constexpr std::uint64_t past = 9'007'199'254'740'992;
  // Padding with spaces changes only the size, so 8,192 against 8,193 bytes tests the limit alone.
  // The 40-character name is 38 letters plus two two-byte ones, 42 bytes in all, so names are
  // counted in characters while the scope is counted in bytes. A counter of 2^32 is refused as
  // damage, but a revision or milliseconds of 2^53 as an invalid choice.
  const Case cases[] = {
      {"valid", valid, ""},
      {"exactly 8,192 bytes", valid + std::string(max_choice_file - valid.size(), ' '), ""},
      {"8,193 bytes", valid + std::string(max_choice_file + 1 - valid.size(), ' '), "Samplekeuze te groot"},
      {"missing", "<none>", "Samplekeuze niet leesbaar"},
      {"a folder", "<dir>", "Samplekeuze niet leesbaar"},
      {"empty", "", "Samplekeuze beschadigd"},
      {"white space", "  \n", "Samplekeuze beschadigd"},
      {"text after the value", valid + "}", "Samplekeuze beschadigd"},
      {"unknown member", text_with([](Value& v) { v["extra"] = 1; }), "Samplekeuze beschadigd"},
      {"unknown stamp member", text_with([](Value& v) { v["leader"]["x"] = 1; }), "Samplekeuze beschadigd"},
      {"repeated member", valid.substr(0, valid.size() - 1) + R"(,"name":"b"})", "Samplekeuze beschadigd"},
      {"no revision", text_with([](Value& v) { v.erase("revision"); }), "Samplekeuze beschadigd"},
      {"counter 2^32", text_with([](Value& v) { v["leader"]["counter"] = 4'294'967'296; }), "Samplekeuze beschadigd"},
      {"counter 2^32 - 1", text_with([](Value& v) { v["leader"]["counter"] = 4'294'967'295u; }), ""},
      {"array form",
       R"([1,"local:x",[1,"0b8e6f1c3a1d4e2b9f00aabbccddeeff",1,0,"{1c9f7a2d-4b2e-4f3c-8a11-bbccddeeff00}"],1,"midi","A"])",
       ""},
      {"scope of 100 bytes", text_with([](Value& v) { v["scope"] = std::string(100, 's'); }), ""},
      {"scope of 101 bytes", text_with([](Value& v) { v["scope"] = std::string(101, 's'); }),
       "Ongeldige samplekeuze van de leider"},
      {"scope with a dot", text_with([](Value& v) { v["scope"] = "band.1"; }), "Ongeldige samplekeuze van de leider"},
      {"empty scope", text_with([](Value& v) { v["scope"] = ""; }), "Ongeldige samplekeuze van de leider"},
      {"name of 40 characters", text_with([](Value& v) { v["name"] = std::string(38, 'n') + "\xC3\xA9\xC3\xA9"; }), ""},
      {"name of 41 characters", text_with([](Value& v) { v["name"] = std::string(41, 'n'); }),
       "Ongeldige samplekeuze van de leider"},
      {"name with a tab", text_with([](Value& v) { v["name"] = "a\tb"; }), "Ongeldige samplekeuze van de leider"},
      {"revision 2^53 - 1", text_with([=](Value& v) { v["revision"] = past - 1; }), ""},
      {"revision 2^53", text_with([=](Value& v) { v["revision"] = past; }), "Ongeldige samplekeuze van de leider"},
      {"revision 0", text_with([](Value& v) { v["revision"] = 0; }), "Ongeldige samplekeuze van de leider"},
      {"milliseconds 2^53", text_with([=](Value& v) { v["leader"]["milliseconds"] = past; }),
       "Ongeldige samplekeuze van de leider"},
      {"route USB", text_with([](Value& v) { v["route"] = "USB"; }), "Ongeldige samplekeuze van de leider"},
      {"leader no UUID", text_with([](Value& v) { v["leader"]["leader"] = "lead"; }),
       "Ongeldige samplekeuze van de leider"},
  };
  const fs::path folder = fs::path(::testing::TempDir()) / "sample-choice-load";
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const auto& c : cases) {
    const fs::path path = folder / (std::string(c.name) + ".json");
    // The temporary stream closes at the end of its statement, so the bytes are in the file before
    // the load. Binary mode keeps them as given.
    if (c.content == "<dir>") fs::create_directories(path);
    else if (c.content != "<none>") std::ofstream(path, std::ios::binary) << c.content;
    const auto loaded = load_choice_file(path.string());
    if (c.message.empty()) {
      EXPECT_TRUE(loaded) << c.name << ": " << loaded.error().message;
    } else {
      // Stops the whole test on an unexpected load, because error() below needs a failed result.
      ASSERT_FALSE(loaded) << c.name;
      EXPECT_EQ(loaded.error().message, c.message) << c.name;
    }
    // Refused files are read back as well as loaded ones; only the two cases without a regular
    // file have nothing to compare.
    if (c.content != "<dir>" && c.content != "<none>") {
      std::ifstream in(path, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.content) << c.name;
    }
  }
}

}  // namespace
}  // namespace network::sample_choice
