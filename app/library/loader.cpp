/*
 * Supplies a library that is not there: the loader ignores the data folder and succeeds, and what
 * it returns refuses each action and shows an empty state.
 */
#include "app/library/loader.hpp"

#include "core/actions/messages.hpp"

namespace app {
namespace {

class NoLibrary final : public core::view::LibraryAccess {
 public:
  core::Result<core::json::Value> run_action(std::string_view, core::json::Value) override {
    return core::fail(core::actions::messages::unknown_setlist_action);
  }
  // Nothing ever changes, so one fixed text serves as the digest.
  std::string library_digest() const override { return {}; }
  core::Result<core::json::ObjectPieces> status_view() override { return core::json::ObjectPieces(); }
};

class NoLibraryLoader final : public LibraryLoader {
 public:
  core::Result<std::unique_ptr<core::view::LibraryAccess>> load(const std::string&) const override {
    return std::unique_ptr<core::view::LibraryAccess>(std::make_unique<NoLibrary>());
  }
};

}  // namespace

const LibraryLoader& no_library_loader() {
  // Made once, at the first call, and kept until the program ends, so the returned reference stays
  // valid for callers that hold it.
  static const NoLibraryLoader loader;
  return loader;
}

}  // namespace app
