#include "app/library/loaded_library.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "app/library/save_thread.hpp"
#include "core/actions/run_action.hpp"
#include "core/following/show_position.hpp"
#include "core/json/canonical.hpp"
#include "core/view/view_cache.hpp"

namespace app {
namespace {

// Where an action's reply carries the state view, it carries this stand-in;
// the view itself is kept as texts until the combined status takes it.
core::json::Value view_stand_in() { return core::json::Value{{"playback_songs", nullptr}}; }

class LoadedLibrary final : public core::view::LibraryAccess, private core::live::StateViews {
 public:
  LoadedLibrary(core::library::LibraryState state, core::text::PlatformInputs& platform,
                core::live::TitleSender* title_sender)
      : live_{.library = std::move(state)}, inputs_{platform, title_sender} {
    inputs_.state_views = this;
    // The show API writes a written answer's text as it stands, and what an
    // action is done with is freed after the reply, its stores with the
    // replaced ones.
    inputs_.written_answers = true;
    inputs_.done = &done_;
    live_.library.runner = &saves_;
    inputs_.beside = &beside_;
    core::following::start_show_time(live_, platform);
  }

  core::Result<core::json::Value> run_action(std::string_view path, core::json::Value body) override {
    auto reply = keeping_replaced([&] { return core::run_action(live_, path, std::move(body), inputs_); });
    // A view built while a save was on its way is of a change that did not
    // hold when the save failed.
    if (!reply.ok()) action_view_.reset();
    return reply;
  }
  core::Result<void> import_store(const core::sync::Store& package) override {
    return keeping_replaced([&] { return LibraryAccess::import_store(package); });
  }
  core::view::Replaced take_replaced() override {
    // Asked for after the reply: the stores an action was done with went
    // in with the replaced ones, the rest of what it was done with goes too.
    return {std::exchange(replaced_, {}), std::exchange(live_.library.replaced, nullptr),
            std::exchange(done_.others, {})};
  }
  std::string library_digest() const override { return core::view::cached_library_digest(live_.document(), cache_); }
  core::Result<core::json::ObjectPieces> status_view() override {
    const std::uint64_t now = core::live::unix_time_now(inputs_.platform);
    core::json::ObjectPieces view =
        action_view_ ? std::move(*action_view_) : core::view::view_pieces(live_, now, cache_);
    action_view_.reset();
    view.set_text("digest", core::json::canonical_text(library_digest()));
    const auto position = show_position(now);
    view.set("position",
             core::show::stamped_position_to_value(core::following::stamped_show_position(live_, position)));
    return view;
  }
  core::live::LiveLibrary* live_library() override { return &live_; }
  core::show::ShowPosition show_position(std::uint64_t now) override {
    return core::view::cached_show_position(live_.document(), now, cache_);
  }
  std::vector<std::string> song_position(std::uint64_t now) override {
    return core::view::cached_song_position(live_.document(), now, cache_);
  }

 private:
  // Runs a change with the view of an earlier action dropped, and keeps the
  // stores it replaced for `take_replaced`.
  template <class Change>
  auto keeping_replaced(Change&& change) -> decltype(change()) {
    action_view_.reset();
    // Copies share the items: a store the change replaces is freed only when
    // these are.
    const auto& before = live_.document();
    replaced_ = {before.store, before.scopes.store};
    auto result = change();
    std::move(done_.stores.begin(), done_.stores.end(), std::back_inserter(replaced_));
    done_.stores.clear();
    // A store the change left as it was shares its items with the copy,
    // and so does one that an action was done with but did not change:
    // there is nothing to free after the reply.
    const auto& after = live_.document();
    std::erase_if(replaced_, [&](const core::sync::Store& kept) {
      return kept.stamp() == after.store.stamp() || kept.stamp() == after.scopes.store.stamp();
    });
    return result;
  }

  core::json::Value state_view(const core::live::LiveLibrary& live, std::uint64_t now) override {
    action_view_ = core::view::view_pieces(live, now, cache_);
    // The status after the action hashes the library too: done here, it is
    // done while a save may still be writing.
    (void)core::view::cached_library_digest(live.document(), cache_);
    return view_stand_in();
  }
  std::vector<std::string> song_position(const core::live::LiveLibrary& live, std::uint64_t now) override {
    return core::view::cached_song_position(live.document(), now, cache_);
  }
  // An import hands the cache the records it committed, so that the view
  // answering it reads none of them back out of a value.
  core::view::ViewCache* view_cache() override { return &cache_; }

  core::live::LiveLibrary live_;
  core::live::ActionInputs inputs_;
  // Both are used only under the library lock, like the live library.
  mutable core::view::ViewCache cache_;
  std::optional<core::json::ObjectPieces> action_view_;
  std::vector<core::sync::Store> replaced_;
  core::live::Done done_;
  SaveThread saves_;
  SaveThread beside_;
};

}  // namespace

std::unique_ptr<core::view::LibraryAccess> loaded_library(core::library::LibraryState state,
                                                          core::text::PlatformInputs& inputs,
                                                          core::live::TitleSender* title_sender) {
  return std::make_unique<LoadedLibrary>(std::move(state), inputs, title_sender);
}

}  // namespace app
