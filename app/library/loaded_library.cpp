#include "app/library/loaded_library.hpp"

#include "core/actions/run_action.hpp"
#include "core/following/library_digest.hpp"
#include "core/following/show_position.hpp"
#include "core/view/library_view.hpp"

namespace app {
namespace {

class LoadedLibrary final : public LibraryActions {
 public:
  LoadedLibrary(core::library::LibraryState state, core::text::PlatformInputs& platform,
                core::live::TitleSender* title_sender)
      : live_{.library = std::move(state)}, inputs_{platform, title_sender} {
    core::following::start_show_time(live_, platform);
  }

  core::Result<core::json::Value> run_action(std::string_view path, const core::json::Value& body) override {
    return core::run_action(live_, path, body, inputs_);
  }
  std::string library_digest() const override { return core::following::library_digest(live_.document()); }
  core::Result<core::json::Value> status_view() override {
    const std::uint64_t now = core::live::unix_time_now(inputs_.platform);
    core::json::Value view = core::view::library_view(live_, now);
    view["digest"] = library_digest();
    view["position"] = core::show::stamped_position_to_value(core::following::stamped_show_position(live_, now));
    return view;
  }
  core::live::LiveLibrary* live_library() override { return &live_; }

 private:
  core::live::LiveLibrary live_;
  core::live::ActionInputs inputs_;
};

}  // namespace

std::unique_ptr<LibraryActions> loaded_library(core::library::LibraryState state, core::text::PlatformInputs& inputs,
                                               core::live::TitleSender* title_sender) {
  return std::make_unique<LoadedLibrary>(std::move(state), inputs, title_sender);
}

}  // namespace app
