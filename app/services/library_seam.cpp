/*
 * Lends the live library to outside work for the length of one call. `with_library` takes the
 * library lock, checks that a live document exists, and hands the work a short-lived `LiveAccess`
 * over both.
 */
#include "app/services/library_seam.hpp"

#include <string>

#include "output/routes/messages.hpp"

namespace app {
namespace {

using core::json::Value;

class LiveAccess final : public output::LibraryAccess {
 public:
  LiveAccess(LibraryActions& actions, core::live::LiveLibrary& live) : actions_(actions), live_(live) {}
  core::Result<Value> run_action(std::string_view path, const Value& body) override {
    return actions_.run_action(path, body);
  }
  core::live::LiveLibrary& live() override { return live_; }
  std::vector<std::string> song_position(std::uint64_t now) override { return actions_.song_position(now); }

 private:
  LibraryActions& actions_;
  core::live::LiveLibrary& live_;
};

class LibraryBridge final : public output::LibrarySeam {
 public:
  explicit LibraryBridge(std::shared_ptr<LibraryState> library) : library_(std::move(library)) {}
  core::Result<Value> with_library(const Work& work) override {
    auto access = library_->lock();
    // Poisoning is tested before the guarded pointer is followed.
    if (access.poisoned()) return core::fail(output::messages::restart);
    core::live::LiveLibrary* live = (*access)->live_library();
    if (live == nullptr) return core::fail(output::messages::restart);
    // `held` only borrows references that `access` protects. The lock lasts until `work` returns,
    // so the work must not keep `held` or the live library afterwards.
    LiveAccess held(**access, *live);
    return work(held);
  }

 private:
  std::shared_ptr<LibraryState> library_;
};

}  // namespace

std::shared_ptr<output::LibrarySeam> library_seam(std::shared_ptr<LibraryState> library) {
  return std::make_shared<LibraryBridge>(std::move(library));
}

}  // namespace app
