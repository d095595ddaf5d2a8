#include "app/webui/file_table.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>

#include "app/webui/content_policy.hpp"
#include "app/webui/embedded_asset.hpp"

namespace {

using app::webui::EmbeddedFile;
using app::webui::FileTable;

// A small table in the generator's order: by length, then by bytes.
const std::array<EmbeddedFile, 4> files{{
    {"/a.js", "A", 1},
    {"/b.js", "BB", 2},
    {"/index.html", "<p>", 3},
    {"/wasm/core_bg.wasm", "\0asm", 4},
}};
const FileTable table{files};

// Only the exact path matches: no decoding, no query, no case folding, no
// normalisation; "/" is the index page.
TEST(WebFiles, OnlyExactPathsMatch) {
  struct Case {
    std::string_view path;
    const char* bytes;  // nullptr: nothing
  };
  const Case cases[] = {
      {"/", "<p>"},
      {"/index.html", "<p>"},
      {"/b.js", "BB"},
      {"/index.html?x=1", nullptr},
      {"/INDEX.HTML", nullptr},
      {"index.html", nullptr},
      {"//index.html", nullptr},
      {"/./a.js", nullptr},
      {"/%61.js", nullptr},
      {"/wasm/", nullptr},
      {"/wasm", nullptr},
      {"", nullptr},
      {"/wasm/core_bg.wasm/", nullptr},
  };
  for (const auto& c : cases) {
    const auto found = app::webui::find_file(table, c.path);
    EXPECT_EQ(found.has_value(), c.bytes != nullptr) << c.path;
    if (found && c.bytes) {
      EXPECT_EQ(found->bytes, c.bytes) << c.path;
    }
  }
}

// The content type follows the name's extension; the manifest is JSON.
TEST(WebFiles, ContentTypesFollowTheExtension) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/style.css", "text/css; charset=utf-8"},
      {"/app.js", "text/javascript; charset=utf-8"},
      {"/iro-color-picker.SOURCE.txt", "text/plain; charset=utf-8"},
      {"/icon-192.png", "image/png"},
      {"/favicon.ico", "image/x-icon"},
      {"/wasm/divadi_browser_core_bg.wasm", "application/wasm"},
      {"/manifest.webmanifest", "application/json"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(app::webui::content_type_for(path), type) << path;
  const auto wasm = app::webui::find_file(table, "/wasm/core_bg.wasm");
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->bytes, std::string("\0asm", 4));
  EXPECT_EQ(wasm->content_type, "application/wasm");
}

// Both embedded copies have their page at "/" and "/index.html"; they are
// different pages. The fallbacks both compatibility layers use and the
// favicon are in both; each layer and the command bridge only in the copy
// whose page loads it.
TEST(WebFiles, BothCopiesCarryTheirPage) {
  const auto lan = app::webui::embedded_asset("/");
  const auto desktop = app::webui::desktop_asset("/");
  ASSERT_TRUE(lan && desktop);
  EXPECT_EQ(lan->content_type, "text/html; charset=utf-8");
  EXPECT_EQ(app::webui::embedded_asset("/index.html")->bytes, lan->bytes);
  EXPECT_NE(lan->bytes, desktop->bytes);
  const std::tuple<std::string_view, bool, bool> files[] = {
      // path, in the LAN copy, in the desktop copy
      {"/fallbacks.js", true, true},
      {"/native-compat.js", true, true},
      {"/compat.js", true, false},
      {"/native-invoke.js", false, true},
      {"/manifest.webmanifest", true, false},
      {"/icon-192.png", true, false},
      {"/favicon.ico", true, true},
      {"/wasm/divadi_browser_core.js", true, false},
  };
  for (const auto& [path, lan_has, desktop_has] : files) {
    EXPECT_EQ(app::webui::embedded_asset(path).has_value(), lan_has) << path;
    EXPECT_EQ(app::webui::desktop_asset(path).has_value(), desktop_has) << path;
  }
  EXPECT_FALSE(app::webui::embedded_asset(std::string(34, '/')));
}

// The policy's directives in their fixed order, with the channel's origin.
TEST(WebFiles, ContentPolicyNamesTheCommandChannel) {
  EXPECT_EQ(app::webui::content_security_policy("'self'"),
            "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; "
            "connect-src ipc: 'self'; object-src 'none'; base-uri 'self'");
}

}  // namespace
