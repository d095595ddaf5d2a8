#include "core/sync/canonical_store_reader.hpp"

#include <cstddef>
#include <string>

#include "core/json/reader.hpp"
#include "core/sync/store_reader.hpp"

namespace core::sync {
namespace {

// Deep enough for any revision the full reader takes at its place in the
// store, and no deeper.
constexpr std::size_t revision_depth = json::max_depth - 4;

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  [[nodiscard]] bool at_end() const { return at_ == text_.size(); }
  bool take(std::string_view expected) {
    if (text_.substr(at_, expected.size()) != expected) return false;
    at_ += expected.size();
    return true;
  }
  // A string of printable ASCII without escapes.
  [[nodiscard]] std::optional<std::string> plain_string() {
    if (!take("\"")) return std::nullopt;
    const std::size_t start = at_;
    for (; at_ < text_.size() && text_[at_] != '"'; ++at_)
      if (text_[at_] < 0x20 || text_[at_] > 0x7E || text_[at_] == '\\') return std::nullopt;
    if (at_ == text_.size()) return std::nullopt;
    return std::string(text_.substr(start, at_++ - start));
  }
  // The text of the object or array that starts here, by its brackets.
  [[nodiscard]] std::optional<std::string_view> nested_value() {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = at_; i < text_.size(); ++i) {
      const char c = text_[i];
      if (in_string) {
        if (c == '\\') ++i;
        else if (c == '"') in_string = false;
      } else if (c == '"') {
        in_string = true;
      } else if (c == '{' || c == '[') {
        if (++depth > revision_depth) return std::nullopt;
      } else if (c == '}' || c == ']') {
        if (depth == 0) return std::nullopt;
        if (--depth == 0) {
          const auto value = text_.substr(at_, i + 1 - at_);
          at_ = i + 1;
          return value;
        }
      } else if (depth == 0) {
        return std::nullopt;
      }
    }
    return std::nullopt;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

std::optional<Revision> parsed_revision(Cursor& cursor, const Revision* held) {
  const auto slice = cursor.nested_value();
  if (!slice) return std::nullopt;
  auto document = json::read_document(*slice, slice->size());
  if (!document) return std::nullopt;
  auto revision = revision_from_value(document->value, &document->notes, held);
  if (!revision) return std::nullopt;
  return std::move(*revision);
}

// The revisions of one item, after its opening brace; none when the text is
// not canonical.
std::optional<ItemRevisions> canonical_item(Cursor& cursor, const ItemRevisions* known) {
  ItemRevisions item;
  if (cursor.take("}")) return item;
  for (;;) {
    auto id = cursor.plain_string();
    if (!id || (!item.empty() && !(item.rbegin()->first < *id)) || !cursor.take(":")) return std::nullopt;
    const Revision* held = nullptr;
    if (known != nullptr)
      if (const auto found = known->find(*id); found != known->end()) held = &found->second;
    if (held != nullptr && cursor.take(held->text())) {
      item.emplace_hint(item.end(), std::move(*id), *held);
    } else {
      auto revision = parsed_revision(cursor, held);
      if (!revision) return std::nullopt;
      item.emplace_hint(item.end(), std::move(*id), std::move(*revision));
    }
    if (cursor.take("}")) return item;
    if (!cursor.take(",")) return std::nullopt;
  }
}

}  // namespace

std::optional<Store> read_canonical_store(std::string_view text, const Store& known) {
  Cursor cursor(text);
  if (!cursor.take("{\"format\":")) return std::nullopt;
  auto format = cursor.plain_string();
  if (!format || !cursor.take(",\"library\":")) return std::nullopt;
  auto library = cursor.plain_string();
  if (!library || !cursor.take(",\"revisions\":{")) return std::nullopt;
  Store store(std::move(*format), std::move(*library));
  std::optional<std::string> last_key;
  if (!cursor.take("}")) {
    for (;;) {
      auto key = cursor.plain_string();
      if (!key || (last_key && !(*last_key < *key)) || !cursor.take(":{")) return std::nullopt;
      const auto held = known.revisions().find(*key);
      auto item = canonical_item(cursor, held != known.revisions().end() ? &held->second : nullptr);
      if (!item) return std::nullopt;
      last_key = *key;
      store.set_item(std::move(*key), std::move(*item));
      if (cursor.take("}")) break;
      if (!cursor.take(",")) return std::nullopt;
    }
  }
  if (!cursor.take("}") || !cursor.at_end()) return std::nullopt;
  return store;
}

}  // namespace core::sync
