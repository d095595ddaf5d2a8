#pragma once
// A message text a step hands to the channel: one it wrote, or a long one
// as pieces that refer into what the message keeps alive (a store whose
// revisions it quotes), so that the channel seals it without joining it.
// Copies share the text: a package goes to several sessions at once.

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/piece_text.hpp"

namespace peer {

class OutText {
 public:
  // Most steps write their whole text.
  OutText(std::string text) : text_(written(std::move(text))) {}
  // `keeps` holds every kept text that `text` refers to.
  OutText(core::json::PieceText text, std::shared_ptr<const void> keeps)
      : text_(std::make_shared<const core::json::PieceText>(std::move(text))), keeps_(std::move(keeps)) {}

  // The pieces in order; valid while this text or a copy of it lives.
  [[nodiscard]] std::vector<std::string_view> pieces() const { return text_->views(); }
  // The pieces joined.
  [[nodiscard]] std::string text() const { return text_->text(); }
  // Whether `other` is this text, byte for byte, compared without joining.
  [[nodiscard]] bool same_text(std::string_view other) const {
    for (const std::string_view piece : pieces()) {
      if (!other.starts_with(piece)) return false;
      other.remove_prefix(piece.size());
    }
    return other.empty();
  }

 private:
  static std::shared_ptr<const core::json::PieceText> written(std::string text) {
    core::json::PieceText pieces;
    pieces.written() = std::move(text);
    return std::make_shared<const core::json::PieceText>(std::move(pieces));
  }

  std::shared_ptr<const core::json::PieceText> text_;
  std::shared_ptr<const void> keeps_;
};

}  // namespace peer
