#include "app/library/loaded_library.hpp"

#include "core/actions/run_action.hpp"
#include "core/following/library_digest.hpp"
#include "core/following/show_position.hpp"
#include "core/view/library_view.hpp"

namespace app {
namespace {

class LoadedLibrary final : public LibraryActions {
 public:
  LoadedLibrary(core::LibraryState state, core::PlatformInputs& platform, core::TitleSender* title_sender)
      : live_{.library = std::move(state)}, inputs_{platform, title_sender} {
    core::following::start_show_time(live_, platform);
  }

  core::Result<core::json::Value> run_action(std::string_view path, const core::json::Value& body) override {
    return core::run_action(live_, path, body, inputs_);
  }
  std::string library_digest() const override { return core::following::library_digest(live_.document()); }
  core::Result<core::json::Value> status_view() override {
    const std::uint64_t now = core::unix_time_now(inputs_.platform);
    core::json::Value view = core::library_view(live_, now);
    view["digest"] = library_digest();
    view["position"] = core::following::stamped_position_to_value(core::following::stamped_show_position(live_, now));
    return view;
  }
  core::LiveLibrary* live_library() override { return &live_; }

 private:
  core::LiveLibrary live_;
  core::ActionInputs inputs_;
};

}  // namespace

std::unique_ptr<LibraryActions> loaded_library(core::LibraryState state, core::PlatformInputs& inputs,
                                               core::TitleSender* title_sender) {
  return std::make_unique<LoadedLibrary>(std::move(state), inputs, title_sender);
}

}  // namespace app
