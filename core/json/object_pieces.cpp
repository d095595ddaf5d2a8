/*
 * Maps each member name to a shared holder: one text, a list of text parts, or a nested object of
 * the same kind. Setters swap the holder and leave the old one intact for others that share it.
 * Two writers walk the sorted map with the same braces and commas: append_to copies into one
 * string, while append_pieces passes long texts on by pointer. A layout change in one belongs in
 * the other and in text_size too.
 */
#include "core/json/object_pieces.hpp"

#include <cassert>

#include "core/json/canonical.hpp"

namespace core::json {

void ObjectPieces::set_text(std::string_view name, SharedText text) {
  assert(text && "a member has a text");
  members_.insert_or_assign(std::string(name), std::move(text));
}

void ObjectPieces::set_text(std::string_view name, std::string text) {
  set_text(name, std::make_shared<const std::string>(std::move(text)));
}

void ObjectPieces::set_parts(std::string_view name, TextParts parts) {
  assert(parts && "a member has parts");
  members_.insert_or_assign(std::string(name), std::move(parts));
}

void ObjectPieces::set(std::string_view name, const Value& value) { set_text(name, canonical_text(value)); }

// The object goes behind a const pointer, so later changes to a copy the caller kept do not reach
// it.
void ObjectPieces::set_object(std::string_view name, ObjectPieces object) {
  members_.insert_or_assign(std::string(name), std::make_shared<const ObjectPieces>(std::move(object)));
}

void ObjectPieces::set_members(const Value& object) {
  assert(object.is_object() && "members come from an object");
  for (const auto& [name, value] : object.items()) set(name, value);
}

ObjectPieces ObjectPieces::picked(std::span<const std::string_view> names) const {
  ObjectPieces out;
  // A name given twice is inserted once, since insert leaves an existing member alone; the
  // holder's pointer is copied, not the text.
  for (const std::string_view name : names)
    if (const auto found = members_.find(name); found != members_.end()) out.members_.insert(*found);
  return out;
}

namespace {

std::size_t parts_size(const std::vector<SharedText>& parts) {
  std::size_t size = 0;
  for (const SharedText& part : parts) size += part->size();
  return size;
}

}  // namespace

std::shared_ptr<const void> ObjectPieces::member_holder(std::string_view name) const {
  const auto found = members_.find(name);
  if (found == members_.end()) return nullptr;
  // The three holder types become one untyped pointer that still shares ownership, so the address
  // cannot be reused while the caller keeps it for comparing.
  return std::visit([](const auto& holder) -> std::shared_ptr<const void> { return holder; }, found->second);
}

std::string ObjectPieces::member_text(std::string_view name) const {
  const auto found = members_.find(name);
  if (found == members_.end()) return {};
  if (const auto* text = std::get_if<SharedText>(&found->second)) return **text;
  if (const auto* object = std::get_if<1>(&found->second)) return (*object)->text();
  const auto& parts = **std::get_if<TextParts>(&found->second);
  std::string out;
  out.reserve(parts_size(parts));
  for (const SharedText& part : parts) out += *part;
  return out;
}

std::size_t ObjectPieces::text_size() const {
  std::size_t size = 2;
  for (const auto& [name, member] : members_) {
    // Two quotes, a colon and a comma. The first member has no comma, so {"a":1} counts as 2 + 5 +
    // 1 = 8 for a text of 7 bytes, enough for the reservation in text().
    size += name.size() + 4;
    if (const auto* text = std::get_if<SharedText>(&member)) size += (*text)->size();
    if (const auto* parts = std::get_if<TextParts>(&member)) size += parts_size(**parts);
    if (const auto* object = std::get_if<1>(&member)) size += (*object)->text_size();
  }
  return size;
}

void ObjectPieces::append_to(std::string& out) const {
  out.push_back('{');
  bool first = true;
  for (const auto& [name, member] : members_) {
    if (!first) out.push_back(',');
    first = false;
    append_string(out, name);
    out.push_back(':');
    if (const auto* text = std::get_if<SharedText>(&member)) out += **text;
    if (const auto* parts = std::get_if<TextParts>(&member))
      for (const SharedText& part : **parts) out += *part;
    if (const auto* object = std::get_if<1>(&member)) (*object)->append_to(out);
  }
  out.push_back('}');
}

namespace {

// Shorter member texts are copied: a piece of its own costs more than that.
constexpr std::size_t shared_from = 4096;

void end_piece(std::vector<SharedText>& out, std::string& between) {
  if (between.empty()) return;
  out.push_back(std::make_shared<const std::string>(std::move(between)));
  // A moved-from string has unspecified content, and the next piece must start empty.
  between.clear();
}

void append_shared(std::vector<SharedText>& out, std::string& between, const SharedText& text) {
  if (text->size() < shared_from) {
    between += *text;
    return;
  }
  // The gathered text goes out first to keep the order. A text of 4095 bytes is copied above; one
  // of 4096 is shared.
  end_piece(out, between);
  out.push_back(text);
}

}  // namespace

// `between` is carried through nested objects, so brackets and short members of several levels
// gather in one piece. A single member a of 5000 bytes gives three pieces: {"a": then the shared
// text, then }.
void ObjectPieces::append_pieces(std::vector<SharedText>& out, std::string& between) const {
  between.push_back('{');
  bool first = true;
  for (const auto& [name, member] : members_) {
    if (!first) between.push_back(',');
    first = false;
    append_string(between, name);
    between.push_back(':');
    if (const auto* text = std::get_if<SharedText>(&member)) append_shared(out, between, *text);
    if (const auto* parts = std::get_if<TextParts>(&member))
      for (const SharedText& part : **parts) append_shared(out, between, part);
    if (const auto* object = std::get_if<1>(&member)) (*object)->append_pieces(out, between);
  }
  between.push_back('}');
}

std::vector<SharedText> ObjectPieces::pieces() const {
  std::vector<SharedText> out;
  std::string between;
  append_pieces(out, between);
  // The closing brace is still in `between` here and would be lost without this call.
  end_piece(out, between);
  return out;
}

std::string ObjectPieces::text(std::size_t spare) const {
  std::string out;
  out.reserve(text_size() + spare);
  append_to(out);
  return out;
}

}  // namespace core::json
