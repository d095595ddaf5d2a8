#include "core/sync/canonical_store_reader.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

#include "core/sync/canonical_reader.hpp"
#include "core/json/reader.hpp"
#include "core/sync/store_reader.hpp"

namespace core::sync {
namespace {

class Cursor {
 public:
  // `depth`: the levels around the store in the text it came from.
  Cursor(std::string_view text, std::size_t depth) : text_(text), revision_depth_(json::max_depth - 4 - depth) {}

  [[nodiscard]] bool at_end() const { return at_ == text_.size(); }
  // The text from here on.
  [[nodiscard]] std::string_view rest() const { return text_.substr(at_); }
  void skip(std::size_t bytes) { at_ += bytes; }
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
        if (++depth > revision_depth_) return std::nullopt;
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
  // Deep enough for any revision the full reader takes at its place in the
  // store, and no deeper.
  std::size_t revision_depth_;
  std::size_t at_ = 0;
};

// Whether `text` starts with `revision` in the value form of a package
// (`value_form_pieces`), as the web service's snapshots hold it.
bool starts_with_value_form(std::string_view text, const Revision& revision) {
  const auto pieces = value_form_pieces(revision);
  if (!pieces) return false;
  for (const std::string_view piece : *pieces) {
    if (!text.starts_with(piece)) return false;
    text.remove_prefix(piece.size());
  }
  return true;
}

// The known revision, in either form, taken from the text.
bool take_held(Cursor& cursor, const Revision& held) {
  if (cursor.take(held.text())) return true;
  if (!starts_with_value_form(cursor.rest(), held)) return false;
  cursor.skip(held.text_size());
  return true;
}

// A revision written by this program is its own canonical text, or its
// value form's: read fast and written again, it comes out the same, and the
// reading found where it ends. Any other goes through the full reader,
// which alone says where a text is wrong.
std::optional<Revision> fast_revision(Cursor& cursor, const Revision* held) {
  auto read = read_canonical_prefix(cursor.rest());
  if (!read) return std::nullopt;
  auto revision = revision_from_value(read->value, nullptr, held);
  const std::string_view written = cursor.rest().substr(0, read->size);
  if (!revision || (revision->text() != written && !(revision->text_size() == written.size() &&
                                                     starts_with_value_form(written, *revision))))
    return std::nullopt;
  cursor.skip(read->size);
  return std::move(*revision);
}

// A revision of a trusted text, filed under `id`: read fast, the text it
// was read from is its own.
std::optional<Revision> trusted_revision(Cursor& cursor, const std::string& id) {
  auto read = read_canonical_prefix(cursor.rest());
  if (!read) return std::nullopt;
  auto revision = revision_as_written(read->value, std::string(cursor.rest().substr(0, read->size)), id);
  if (!revision) return std::nullopt;
  cursor.skip(read->size);
  return std::move(*revision);
}

std::optional<Revision> parsed_revision(Cursor& cursor, const Revision* held) {
  if (auto fast = fast_revision(cursor, held)) return fast;
  const auto slice = cursor.nested_value();
  if (!slice) return std::nullopt;
  auto document = json::read_document(*slice, slice->size());
  if (!document) return std::nullopt;
  auto revision = revision_from_value(document->value, &document->notes, held);
  if (!revision) return std::nullopt;
  return std::move(*revision);
}

// The revisions of one item, after its opening brace, and whether they are
// exactly the known item's; none when the text is not canonical.
struct ReadItem {
  ItemRevisions revisions;
  bool as_known = false;
};

// An id that the text holds between quotes as it stands, as `plain_string`
// reads it back.
bool is_plain(std::string_view id) {
  return std::all_of(id.begin(), id.end(), [](char c) { return c >= 0x20 && c <= 0x7E && c != '"' && c != '\\'; });
}

// Takes the rest of an item (after its opening brace) when it is the known
// item as written, revision by revision, without making any of it again:
// most items of a package are. Else the cursor stays where it was.
bool take_known_item(Cursor& cursor, const ItemRevisions& known) {
  const Cursor start = cursor;
  bool first = true;
  for (const auto& [id, revision] : known) {
    if (!cursor.take(first ? "\"" : ",\"") || !is_plain(id) || !cursor.take(id) || !cursor.take("\":") ||
        !take_held(cursor, revision)) {
      cursor = start;
      return false;
    }
    first = false;
  }
  if (cursor.take("}")) return true;
  cursor = start;
  return false;
}

std::optional<ReadItem> canonical_item(Cursor& cursor, const ItemRevisions* known, Written written) {
  ReadItem read;
  if (known != nullptr && take_known_item(cursor, *known)) {
    read.as_known = true;
    return read;
  }
  ItemRevisions& item = read.revisions;
  std::size_t shared = 0;
  const auto finished = [&] {
    read.as_known = known != nullptr && shared == known->size() && item.size() == shared;
    return std::move(read);
  };
  if (cursor.take("}")) return finished();
  for (;;) {
    auto id = cursor.plain_string();
    if (!id || (!item.empty() && !(item.rbegin()->first < *id)) || !cursor.take(":")) return std::nullopt;
    const Revision* held = nullptr;
    if (known != nullptr)
      if (const auto found = known->find(*id); found != known->end()) held = &found->second;
    if (held != nullptr && take_held(cursor, *held)) {
      item.emplace_hint(item.end(), std::move(*id), *held);
      ++shared;
    } else {
      auto revision =
          written == Written::trust && held == nullptr ? trusted_revision(cursor, *id) : parsed_revision(cursor, held);
      if (!revision) return std::nullopt;
      item.emplace_hint(item.end(), std::move(*id), std::move(*revision));
    }
    if (cursor.take("}")) return finished();
    if (!cursor.take(",")) return std::nullopt;
  }
}

// The store read starts as a copy of the known one (if any): an item whose
// text is the known item's is left as it is, so what the store keeps of it
// (its checks, heads and texts) is not worked out again, and only the items
// that differ are set or taken out.
std::optional<Store> read_store_text(std::string_view text, const Store* known, std::size_t depth, Written written) {
  Cursor cursor(text, depth);
  if (!cursor.take("{\"format\":")) return std::nullopt;
  auto format = cursor.plain_string();
  if (!format || !cursor.take(",\"library\":")) return std::nullopt;
  auto library = cursor.plain_string();
  if (!library || !cursor.take(",\"revisions\":{")) return std::nullopt;
  // A package of another format or library is refused after the reading;
  // the full reader reads it as well.
  if (known != nullptr && (*format != known->format() || *library != known->library())) return std::nullopt;
  // A package without items (a new device's) is no copy of the known store
  // with every item taken out one by one.
  if (cursor.take("}}")) {
    if (!cursor.at_end()) return std::nullopt;
    return Store(std::move(*format), std::move(*library));
  }
  const Store none(*format, *library);
  const Store& from = known != nullptr ? *known : none;
  Store store = from;
  // Both walk the keys in ascending order: a known key that the text passes
  // over is not in the package.
  auto next_known = from.revisions().begin();
  const auto drop_known_before = [&](const std::string* key) {
    for (; next_known != from.revisions().end() && (key == nullptr || next_known->first < *key); ++next_known)
      store.remove_item(next_known->first);
  };
  std::optional<std::string> last_key;
  if (!cursor.take("}")) {
    for (;;) {
      auto key = cursor.plain_string();
      if (!key || (last_key && !(*last_key < *key)) || !cursor.take(":{")) return std::nullopt;
      drop_known_before(&*key);
      const ItemRevisions* held = nullptr;
      if (next_known != from.revisions().end() && next_known->first == *key) held = &(next_known++)->second;
      auto item = canonical_item(cursor, held, written);
      if (!item) return std::nullopt;
      last_key = *key;
      if (!item->as_known) store.set_item(std::move(*key), std::move(item->revisions));
      if (cursor.take("}")) break;
      if (!cursor.take(",")) return std::nullopt;
    }
  }
  if (!cursor.take("}") || !cursor.at_end()) return std::nullopt;
  drop_known_before(nullptr);
  return store;
}

}  // namespace

std::optional<Store> read_canonical_store(std::string_view text, const Store& known) {
  return read_store_text(text, &known, 0, Written::check);
}

std::optional<Store> read_written_store(std::string_view text, std::size_t depth, Written written) {
  return read_store_text(text, nullptr, depth, written);
}

}  // namespace core::sync
