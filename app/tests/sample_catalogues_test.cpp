#include <gtest/gtest.h>

#include <string>

#include "app/webui/file_table.hpp"
#include "core/following/builtin_samples.hpp"
#include "core/json/reader.hpp"
#include "output/local_audio/catalogue.hpp"

namespace {

using core::json::Value;

// The entries of the front end's samples-catalog.js as the program serves
// it: the script holds them as one JSON array after `const entries = `.
Value served_entries(app::webui::FileTable table) {
  const auto file = app::webui::find_file(table, "/samples-catalog.js");
  if (!file) return nullptr;
  const std::string_view script = file->bytes;
  constexpr std::string_view start = "const entries = ";
  const auto from = script.find(start);
  const auto to = script.find(";\n", from);
  if (from == std::string_view::npos || to == std::string_view::npos) return nullptr;
  auto entries = core::json::read(script.substr(from + start.size(), to - from - start.size()), script.size());
  return entries ? *entries : nullptr;
}

// The three catalogues are written from one file: the recorder app's list,
// the front end's copy in both page copies, and device audio's files.
TEST(SampleCatalogues, AllCopiesListTheSameSamples) {
  const auto core_entries = core::json::read(core::following::builtin_sample_catalogue(), 65'536);
  ASSERT_TRUE(core_entries.ok());
  ASSERT_EQ(core_entries->size(), 10u);
  EXPECT_EQ(served_entries(app::webui::lan_files()), *core_entries);
  EXPECT_EQ(served_entries(app::webui::desktop_files()), *core_entries);

  const auto clips = output::local_audio::bundled_catalog();
  ASSERT_EQ(clips.size(), core_entries->size());
  for (std::size_t i = 0; i < clips.size(); ++i) {
    EXPECT_EQ(clips[i].file, (*core_entries)[i]["file"]) << i;
    EXPECT_EQ(clips[i].label, (*core_entries)[i]["label"]) << i;
  }
}

}  // namespace
