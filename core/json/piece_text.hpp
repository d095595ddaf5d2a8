#pragma once
// A long text made of small written parts and long kept texts that are not
// copied: written out with one gather call per batch of pieces instead of
// being put together first. The kept texts must outlive the pieces.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace core::json {

class PieceText {
 public:
  // Where the written parts go, in order; a kept text referred to comes
  // after what was written so far.
  [[nodiscard]] std::string& written() { return written_; }
  // Puts `kept` next, without copying it; it must outlive this text and
  // every view of it.
  void refer(std::string_view kept);

  [[nodiscard]] std::size_t size() const { return written_.size() + kept_size_; }
  // The pieces in order; valid until this text changes.
  [[nodiscard]] std::vector<std::string_view> views() const;
  [[nodiscard]] std::string text() const;

 private:
  struct Kept {
    std::size_t at;  // the length of `written_` when it was referred to
    std::string_view text;
  };

  std::string written_;
  std::vector<Kept> kept_;
  std::size_t kept_size_ = 0;
};

}  // namespace core::json
