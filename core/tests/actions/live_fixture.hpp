#pragma once
// A live library for the action tests. The document is built with the
// library fixture's commits between actions and is handed to the live
// library only for the length of each action, so `document` always shows
// the state after the last one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "core/actions/run_action.hpp"
#include "core/json/value.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core::testing {

class LiveFixture : public LibraryFixture {
 public:
  live::LiveLibrary live;
  FakeInputs platform{1'700'000'000'000};
  live::ActionInputs inputs{platform};

  LiveFixture() { live.library.no_file = true; }

  live::ActionResult run(std::string_view path, json::Value body) {
    live.library.document = std::move(document);
    auto result = actions::run_action(live, path, std::move(body), inputs);
    document = std::move(live.library.document);
    return result;
  }

  // The action's message, or the empty text when it succeeded.
  std::string message(std::string_view path, json::Value body) {
    const auto result = run(path, std::move(body));
    return result.ok() ? std::string() : result.error().message;
  }

  // The item's current heads as a request sends them.
  json::Value heads(const std::string& key) const {
    return json::Value(sync::item_heads(document.store.revisions(), key));
  }

  // The item's value when it has one current version that holds one.
  const json::Value* stored(const std::string& key) const {
    const auto heads = sync::item_heads(document.store.revisions(), key);
    if (heads.size() != 1) return nullptr;
    return document.store.revisions().find(key)->second.find(*heads.begin())->second.value();
  }

  // Makes every save fail: the library file would lie below a plain file,
  // where no folder can be made.
  void break_saving() {
    blocker_ = std::filesystem::temp_directory_path() / ("divadi-blocker-" + std::to_string(::getpid()));
    std::ofstream(blocker_) << "x";
    live.library.no_file = false;
    live.library.path = (blocker_ / "library.json").string();
  }

  ~LiveFixture() {
    if (!blocker_.empty()) std::filesystem::remove(blocker_);
  }

 private:
  std::filesystem::path blocker_;
};

}  // namespace core::testing
