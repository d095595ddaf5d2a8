#include "output/routes/route_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/json/reader.hpp"
#include "output/routes/limits.hpp"
#include "output/routes/messages.hpp"
#include "output/routes/route_reader.hpp"
#include "output/routes/route_writer.hpp"
#include "output/tests/temp_folder.hpp"

namespace output {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

RouteList sample_routes() {
  return {
      {"osc:mixer", "Mix \"A\" \\ é", "osc", core::text::Ipv4{192, 168, 1, 20}, 10023, {}, false, {}},
      {"midi:named:S", "Session", "rtp_midi", {}, 5004, "S._apple-midi._udp.local.", true, {}},
      {"midi:named:U", "Phone", "android_midi", {}, 0, {}, false, Target{{}, {}, "USB", {}, 2}},
  };
}

// The file's bytes: compact, members in declared order, `android` only with a target.
TEST(RoutesJson, ExactBytes) {
  EXPECT_EQ(*routes_json({}), "[]");
  EXPECT_EQ(*routes_json(sample_routes()),
            R"([{"key":"osc:mixer","name":"Mix \"A\" \\ é","transport":"osc","host":"192.168.1.20",)"
            R"("port":10023,"service":null,"broadcast":false},)"
            R"({"key":"midi:named:S","name":"Session","transport":"rtp_midi","host":null,"port":5004,)"
            R"("service":"S._apple-midi._udp.local.","broadcast":true},)"
            R"({"key":"midi:named:U","name":"Phone","transport":"android_midi","host":null,"port":0,)"
            R"("service":null,"broadcast":false,)"
            R"("android":{"ble_name":null,"ble_address":null,"usb_name":"USB","usb_id":null,"port":2}}])");
  RouteList control = {sample_routes()[0]};
  control[0].name = "a\x01\x1F";
  EXPECT_NE(routes_json(control)->find(R"("name":"a\u0001\u001f")"), std::string::npos);
}

// What is written reads back as the same routes.
TEST(RoutesJson, RoundTrip) {
  const auto text = routes_json(sample_routes());
  auto doc = core::json::read_document(*text, max_routes_file_bytes);
  ASSERT_TRUE(doc.ok());
  const auto back = parse_routes(doc->value, &doc->notes);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, sample_routes());
}

// A text that is not UTF-8 is never written.
TEST(RoutesJson, RefusesBrokenText) {
  auto routes = sample_routes();
  routes[0].name = "\xFF";
  EXPECT_EQ(routes_json(routes).error().message, messages::routes_invalid);
}

class RouteFile : public TempFolder {
 protected:
  std::string config() const { return path("output.json"); }
  // A valid list padded with white space to exactly `size` bytes: no valid
  // list is that long by itself.
  static std::string valid_text_of(std::size_t size) {
    std::string text = *routes_json(sample_routes());
    return text + std::string(size - text.size(), ' ');
  }
};

// No file: no routes and no error; a saved list loads again.
TEST_F(RouteFile, AbsentAndSaved) {
  const auto none = load_routes(config());
  EXPECT_TRUE(none.routes.empty());
  EXPECT_EQ(none.error, "");
  ASSERT_TRUE(save_routes(config(), sample_routes()).ok());
  EXPECT_EQ(slurp(config()), *routes_json(sample_routes()));
  EXPECT_FALSE(fs::exists(path("output.tmp")));
  const auto loaded = load_routes(config());
  EXPECT_EQ(loaded.error, "");
  EXPECT_EQ(loaded.routes, sample_routes());
}

// The save creates a missing folder; a path without folder is refused.
TEST_F(RouteFile, SaveFolders) {
  const auto nested = path("a/b/output.json");
  ASSERT_TRUE(save_routes(nested, {}).ok());
  EXPECT_EQ(slurp(nested), "[]");
  EXPECT_EQ(save_routes("output.json", {}).error().message, messages::folder_missing);
  write(path("file"), "x");
  EXPECT_EQ(save_routes(path("file/output.json"), {}).error().message, messages::routes_not_saved);
}

// A failed file step leaves the old file whole.
TEST_F(RouteFile, FailedSaveKeepsOldFile) {
  ASSERT_TRUE(save_routes(config(), sample_routes()).ok());
  fs::create_directory(path("output.tmp"));  // the temporary file cannot be created
  EXPECT_EQ(save_routes(config(), {}).error().message, messages::routes_not_saved);
  EXPECT_EQ(slurp(config()), *routes_json(sample_routes()));
}

// The size limit counts exactly; white space around the list is allowed.
TEST_F(RouteFile, SizeLimit) {
  write(config(), valid_text_of(32'768));
  EXPECT_EQ(load_routes(config()).error, "");
  EXPECT_EQ(load_routes(config()).routes, sample_routes());
  write(config(), valid_text_of(32'769));
  EXPECT_EQ(load_routes(config()).error, messages::config_damaged);
  write(config(), " \n[]\t");
  EXPECT_EQ(load_routes(config()).error, "");
}

// Every fault but "not found" is a damaged file, which stays byte for byte.
TEST_F(RouteFile, DamagedFilesKept) {
  RouteList invalid = sample_routes();
  invalid.push_back(invalid[0]);  // a key twice: readable, refused by the check
  const std::string contents[] = {
      "",
      "[] x",
      "[]]",
      "\xEF\xBB\xBF[]",
      "{}",
      R"([{"key":"osc:m","name":"M","transport":"osc","port":1,"port":2}])",
      *routes_json(invalid),
  };
  for (const auto& text : contents) {
    write(config(), text);
    const auto loaded = load_routes(config());
    EXPECT_EQ(loaded.error, messages::config_damaged) << text;
    EXPECT_TRUE(loaded.routes.empty());
    EXPECT_EQ(slurp(config()), text);
  }
}

// A file that cannot be examined or read is damaged too, not absent.
TEST_F(RouteFile, UnexaminableIsDamaged) {
  fs::create_directory(config());  // examinable, not readable as a file
  EXPECT_EQ(load_routes(config()).error, messages::config_damaged);
  EXPECT_TRUE(fs::is_directory(config()));
  fs::remove(config());

  fs::create_symlink("output.json", config());  // a loop: cannot be examined
  EXPECT_EQ(load_routes(config()).error, messages::config_damaged);
  EXPECT_TRUE(fs::is_symlink(config()));
  fs::remove(config());

  ASSERT_EQ(::mkfifo(config().c_str(), 0600), 0);  // never waits for a writer
  EXPECT_EQ(load_routes(config()).error, messages::config_damaged);
}

}  // namespace
}  // namespace output
