#include "core/browser/view_texts.hpp"

#include <string_view>

#include "core/json/canonical.hpp"
#include "core/json/written_answer.hpp"
#include "core/view/library_view.hpp"

namespace core::browser {
namespace {

// No view has this one member alone, and in canonical text an object of
// this shape cannot hide inside a string, whose quotes are escaped.
json::Value stand_in() { return json::Value{{"playback_songs", nullptr}}; }
constexpr std::string_view stand_in_text = R"({"playback_songs":null})";

}  // namespace

json::Value ViewTexts::state_view(const live::LiveLibrary& live, std::uint64_t now) {
  if (view_) return view::library_view(live, now);
  view_ = view::view_pieces(live, now, cache_);
  return stand_in();
}

std::vector<std::string> ViewTexts::song_position(const live::LiveLibrary& live, std::uint64_t now) {
  return view::cached_song_position(live.document(), now, cache_);
}

void ViewTexts::append_text_of(std::string& out, const json::Value& answer) const {
  if (const std::string* written = json::written_text(answer)) {
    out += *written;
    return;
  }
  // Without a kept view, the answer goes straight into `out`: an import's
  // preview answers megabytes, which a text of their own would copy again.
  if (!view_) return json::append_canonical(out, answer);
  const std::string text = json::canonical_text(answer);
  const auto at = text.find(stand_in_text);
  if (at == std::string::npos) {
    out += text;
    return;
  }
  out.reserve(out.size() + text.size() - stand_in_text.size() + view_->text_size());
  out.append(text, 0, at);
  view_->append_to(out);
  out.append(text, at + stand_in_text.size());
}

}  // namespace core::browser
