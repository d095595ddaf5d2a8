#include "output/local_audio/catalogue.hpp"

#include <gtest/gtest.h>

#include <numeric>
#include <set>

namespace output::local_audio {
namespace {

bool is_lower_hex_digest(const std::string& text) {
  return text.size() == 64 &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// The built-in catalogue has the shape device audio relies on: ten plain
// file names that stay inside the sample folder, their sizes summing to
// the full set, one digest each.
TEST(SampleCatalogue, BuiltInHasTheFormOfTheRealSet) {
  const auto clips = bundled_catalog();
  ASSERT_EQ(clips.size(), 10u);
  std::set<std::string> names;
  std::uint64_t total = 0;
  for (const Clip& clip : clips) {
    EXPECT_TRUE(is_sample_file_name(clip.file)) << clip.file;
    EXPECT_EQ(clip.file.find('/'), std::string::npos);
    EXPECT_FALSE(clip.label.empty());
    EXPECT_TRUE(is_lower_hex_digest(clip.sha256)) << clip.sha256;
    names.insert(clip.file);
    total += clip.bytes;
  }
  EXPECT_EQ(names.size(), clips.size());
  EXPECT_EQ(total, 44'395'908u);
}

// Only "ZVS_", six ASCII letters or digits and ".wav" is a sample file name.
TEST(SampleCatalogue, FileNameRule) {
  const std::pair<const char*, bool> cases[] = {
      {"ZVS_AB12cd.wav", true},
      {"ZVS_../x.wav", false},
      {"ZVS_AB12c.wav", false},
      {"ZVS_AB12cde.wav", false},
      {"zvs_AB12cd.wav", false},
      {"ZVS_AB12cd.WAV", false},
      {"ZVS_AB 2cd.wav", false},
      {"ZVS_AB\xc3\xa9"
       "cd.wav",
       false},
      {"", false},
  };
  for (const auto& [name, plain] : cases) EXPECT_EQ(is_sample_file_name(name), plain) << name;
}

// An entry needs all four members, a whole byte count and a plain file
// name; other members are ignored.
TEST(SampleCatalogue, ParseRefusesIncompleteOrUnsafeEntries) {
  const auto ok = parse_catalog(R"([{"file":"ZVS_AAAAAA.wav","label":"A","bytes":3,"sha256":"x","extra":1}])");
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, (std::vector<Clip>{{"ZVS_AAAAAA.wav", "A", 3, "x"}}));
  for (const char* text : {
           R"([{"file":"../../etc/passwd","label":"A","bytes":3,"sha256":"x"}])",
           R"([{"label":"A","bytes":3,"sha256":"x"}])",
           R"([{"file":"ZVS_AAAAAA.wav","label":"A","bytes":-3,"sha256":"x"}])",
           R"([{"file":"ZVS_AAAAAA.wav","label":"A","bytes":3.0,"sha256":"x"}])",
           R"([{"file":"ZVS_AAAAAA.wav","label":"A","bytes":3}])",
           R"({"file":"ZVS_AAAAAA.wav"})",
           "[",
       }) {
    const auto refused = parse_catalog(text);
    ASSERT_FALSE(refused.ok()) << text;
    EXPECT_EQ(refused.error().message, "Samplecatalogus ongeldig");
  }
}

}  // namespace
}  // namespace output::local_audio
