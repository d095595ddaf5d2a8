#pragma once
// The state view in the browser core's answers, written from the texts of
// a kept view cache instead of being built as one JSON value and written
// out: at 2,000 songs that value is several times its megabyte of text,
// and the page's module touches every byte of it fresh at its first call.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json/object_pieces.hpp"
#include "core/json/value.hpp"
#include "core/live/action_call.hpp"
#include "core/view/view_cache.hpp"

namespace core::browser {

// Stands for the views of one call's answer: the first view an action asks
// for is kept as pieces behind a stand-in, any further one is built in full.
class ViewTexts final : public live::StateViews {
 public:
  explicit ViewTexts(view::ViewCache& cache) : cache_(cache) {}

  json::Value state_view(const live::LiveLibrary& live, std::uint64_t now) override;
  std::vector<std::string> song_position(const live::LiveLibrary& live, std::uint64_t now) override;
  view::ViewCache* view_cache() override { return &cache_; }

  // Appends the canonical text of `answer` to `out`, with the kept view's
  // text where the answer holds its stand-in; a written answer's text as it
  // stands.
  void append_text_of(std::string& out, const json::Value& answer) const;

 private:
  view::ViewCache& cache_;
  std::optional<json::ObjectPieces> view_;
};

}  // namespace core::browser
