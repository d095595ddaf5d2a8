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

void ObjectPieces::set(std::string_view name, const Value& value) { set_text(name, canonical_text(value)); }

void ObjectPieces::set_object(std::string_view name, ObjectPieces object) {
  members_.insert_or_assign(std::string(name), std::make_shared<const ObjectPieces>(std::move(object)));
}

void ObjectPieces::set_members(const Value& object) {
  assert(object.is_object() && "members come from an object");
  for (const auto& [name, value] : object.items()) set(name, value);
}

std::size_t ObjectPieces::text_size() const {
  std::size_t size = 2;
  for (const auto& [name, member] : members_) {
    const auto* text = std::get_if<SharedText>(&member);
    size += name.size() + 4 + (text ? (*text)->size() : std::get<1>(member)->text_size());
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
    if (const auto* text = std::get_if<SharedText>(&member)) {
      out += **text;
      continue;
    }
    std::get<1>(member)->append_to(out);
  }
  out.push_back('}');
}

namespace {

// Shorter member texts are copied: a piece of its own costs more than that.
constexpr std::size_t shared_from = 4096;

void end_piece(std::vector<SharedText>& out, std::string& between) {
  if (between.empty()) return;
  out.push_back(std::make_shared<const std::string>(std::move(between)));
  between.clear();
}

}  // namespace

void ObjectPieces::append_pieces(std::vector<SharedText>& out, std::string& between) const {
  between.push_back('{');
  bool first = true;
  for (const auto& [name, member] : members_) {
    if (!first) between.push_back(',');
    first = false;
    append_string(between, name);
    between.push_back(':');
    const auto* text = std::get_if<SharedText>(&member);
    if (text == nullptr) {
      std::get<1>(member)->append_pieces(out, between);
      continue;
    }
    if ((*text)->size() < shared_from) {
      between += **text;
      continue;
    }
    end_piece(out, between);
    out.push_back(*text);
  }
  between.push_back('}');
}

std::vector<SharedText> ObjectPieces::pieces() const {
  std::vector<SharedText> out;
  std::string between;
  append_pieces(out, between);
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
