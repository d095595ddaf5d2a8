#pragma once
// A JSON object kept as its members' canonical texts, so that a reply can be
// put together from texts made earlier (and shared with a cache) without
// building or writing a JSON value of the whole.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/json/value.hpp"

namespace core::json {

using SharedText = std::shared_ptr<const std::string>;
// A text in parts, one after the other: a long text that changes in one
// place is made again there only.
using TextParts = std::shared_ptr<const std::vector<SharedText>>;

class ObjectPieces {
 public:
  // Each sets (or replaces) one member; `text` must be canonical JSON text.
  void set_text(std::string_view name, SharedText text);
  void set_text(std::string_view name, std::string text);
  // The member's text is the parts together.
  void set_parts(std::string_view name, TextParts parts);
  void set(std::string_view name, const Value& value);
  // Every member of `object`, which must be a JSON object.
  void set_members(const Value& object);
  // A member that is itself an object of pieces, written in place.
  void set_object(std::string_view name, ObjectPieces object);

  [[nodiscard]] bool contains(std::string_view name) const { return members_.find(name) != members_.end(); }
  // The members of these names that the object has, sharing their texts.
  [[nodiscard]] ObjectPieces picked(std::span<const std::string_view> names) const;

  // What holds the member's text (null when there is no such member): a
  // text is never changed in place, so while the holder is kept, a member
  // with the same holder has the same text.
  [[nodiscard]] std::shared_ptr<const void> member_holder(std::string_view name) const;
  // The member's canonical text; empty when there is no such member.
  [[nodiscard]] std::string member_text(std::string_view name) const;

  // The canonical text of the object: members in ascending byte order of
  // their names, as the canonical writer orders a JSON object.
  void append_to(std::string& out) const;
  // The text, with `spare` bytes of capacity beyond it.
  [[nodiscard]] std::string text(std::size_t spare = 0) const;
  [[nodiscard]] std::size_t text_size() const;
  // The same text as pieces to write one after the other: long member texts
  // are shared as they are, everything between them is copied into new
  // pieces.
  [[nodiscard]] std::vector<SharedText> pieces() const;

 private:
  using Member = std::variant<SharedText, std::shared_ptr<const ObjectPieces>, TextParts>;
  void append_pieces(std::vector<SharedText>& out, std::string& between) const;
  std::map<std::string, Member, std::less<>> members_;
};

}  // namespace core::json
