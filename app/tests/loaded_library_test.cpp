#include "app/library/loaded_library.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/actions/run_action.hpp"
#include "core/json/canonical.hpp"
#include "core/json/reader.hpp"
#include "core/json/written_answer.hpp"
#include "core/library/document.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/import_samples.hpp"
#include "core/view/library_view.hpp"

namespace {

using core::json::Value;

Value preview_request() {
  Value songs = Value::array();
  for (const char* id : {"6f9619ff-8b86-4011-b42d-000000000001", "6f9619ff-8b86-4011-b42d-000000000002"})
    songs.push_back({{"id", id}, {"title", "Nummer"}, {"source_id", id}, {"source_fields", Value::object()}});
  return {{"export", Value::object()}, {"songs", songs}, {"context", {{"project", "Band"}, {"user", "Bas"}}}};
}

core::library::LibraryState first_start() { return {core::library::first_start_document("pc-1"), "", true}; }

// The program's library answers the BandHelper preview written, as the
// value's text, and keeps what it was made of to be freed after the reply;
// the live library is left as it was. Items the library does not hold are
// told to import without a working copy to commit them in.
TEST(LoadedLibrary, APreviewIsWrittenAndWhatItWasMadeOfFreedAfterTheReply) {
  core::testing::FakeInputs platform(1'714'000'000'000);
  const auto library = app::loaded_library(first_start(), platform, nullptr);
  const std::string digest = library->library_digest();
  const auto reply = library->run_action("library/preview_bandhelper", preview_request());
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  const std::string* written = core::json::written_text(*reply);
  ASSERT_NE(written, nullptr);

  core::live::LiveLibrary live{.library = first_start()};
  core::live::ActionInputs inputs{platform};
  const auto value = core::run_action(live, "library/preview_bandhelper", preview_request(), inputs);
  ASSERT_TRUE(value.ok()) << value.error().message;
  EXPECT_EQ(*written, core::json::canonical_text(*value));

  EXPECT_EQ(library->library_digest(), digest);
  // Its records come out, to be freed outside the lock.
  const auto spent = library->take_replaced();
  EXPECT_TRUE(spent.stores.empty());
  EXPECT_FALSE(spent.others.empty());
  const auto again = library->take_replaced();
  EXPECT_TRUE(again.stores.empty());
  EXPECT_TRUE(again.others.empty());
}

// A refused preview leaves nothing to free.
TEST(LoadedLibrary, ARefusedPreviewLeavesNothing) {
  core::testing::FakeInputs platform(1'714'000'000'000);
  const auto library = app::loaded_library(first_start(), platform, nullptr);
  Value empty = preview_request();
  empty["songs"] = Value::array();
  const auto reply = library->run_action("library/preview_bandhelper", empty);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().message, "Import is leeg");
  const auto spent = library->take_replaced();
  EXPECT_TRUE(spent.stores.empty());
  EXPECT_TRUE(spent.others.empty());
}

// An import hands the program's view cache the records it committed: the
// status after it is the view built in full from the library it left, whose
// values are read from their texts.
TEST(LoadedLibrary, AnImportIsViewedAsTheLibraryItLeaves) {
  core::testing::FakeInputs platform(1'714'000'000'000);
  const auto library = app::loaded_library(first_start(), platform, nullptr);
  auto request = core::json::read_document(core::testing::bandhelper_sample_request(), 32 * 1024 * 1024);
  ASSERT_TRUE(request.ok());
  const auto reply = library->run_action("library/import_bandhelper", std::move(request->value));
  ASSERT_TRUE(reply.ok()) << reply.error().message;

  const auto status = library->status_view();
  ASSERT_TRUE(status.ok()) << status.error().message;
  auto shown = core::json::read_document(status->text(), 32 * 1024 * 1024);
  ASSERT_TRUE(shown.ok());
  shown->value.erase("digest");
  shown->value.erase("position");
  const auto full = core::view::library_view(*library->live_library(), core::live::unix_time_now(platform));
  EXPECT_EQ(core::json::canonical_text(shown->value), core::json::canonical_text(full));
  EXPECT_EQ(shown->value["songs"].size(), 2000u);
}

}  // namespace
