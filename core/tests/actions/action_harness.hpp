#pragma once
// A live library for action tests: the document is built with the library
// fixture's commits and handed to the dispatcher only while an action runs,
// so tests can change and inspect it between actions.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/actions/run_action.hpp"
#include "core/records/setlist.hpp"
#include "core/library/store_items.hpp"
#include "core/tests/fake_platform_inputs.hpp"
#include "core/tests/library/library_fixture.hpp"

namespace core::testing {

inline std::string message_of(const live::ActionResult& result) { return result.ok() ? "" : result.error().message; }

// One row of a table of refused actions.
struct RefusedAction {
  const char* path;
  json::Value body;
  const char* message;
};

class ActionHarness : public LibraryFixture {
 public:
  ActionHarness() { live.library.no_file = true; }

  live::ActionResult run(std::string_view path, json::Value body) {
    live.library.document = std::move(document);
    auto result = actions::run_action(live, path, std::move(body), inputs);
    document = std::move(live.library.document);
    return result;
  }

  // Every later save fails with "Opslagmap ontbreekt".
  void break_saves() {
    live.library.no_file = false;
    live.library.path = "library.json";
  }

  // The item's value when it has one current version that is no deletion.
  [[nodiscard]] const json::Value* current(std::string_view key) const {
    return presets::single_current_value(library::StoreItems(document.store), key);
  }

  [[nodiscard]] std::optional<records::Setlist> setlist(std::string_view id) const {
    const json::Value* value = current(std::string(records::setlist_key_prefix) + std::string(id));
    if (value == nullptr) return std::nullopt;
    auto read = records::setlist_from_value(*value);
    return read ? std::optional<records::Setlist>(std::move(read).value()) : std::nullopt;
  }

  [[nodiscard]] std::string document_text() const { return library::library_document_to_text(document); }

  live::LiveLibrary live;
  FakeInputs platform{1'714'000'000'000};
  live::ActionInputs inputs{platform};
};

}  // namespace core::testing
