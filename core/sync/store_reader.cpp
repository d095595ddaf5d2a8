/*
 * Turns JSON into stores and revisions from the outside in: the text is parsed, then each item is
 * walked, then the members of each revision are read, and an error at any level ends the whole
 * read. The matching item and revision of a known store are passed down the same path, so the
 * innermost step can return a held revision instead of building one. Revision values are moved out
 * of the parsed document, which must not be read again afterwards.
 */
#include "core/sync/store_reader.hpp"

#include <optional>
#include <string>
#include <utility>

#include "core/json/equal.hpp"
#include "core/sync/canonical_store_reader.hpp"

namespace core::sync {
namespace {

// The reader is asked for members by their position in these lists (0 is `format`, 2 is
// `revisions`), so a change of order here must be made in the calls below too.
constexpr std::string_view store_members[] = {"format", "library", "revisions"};
constexpr json::RecordShape store_shape{"Store", store_members, json::Unknown::skip, 3};
constexpr std::string_view revision_members[] = {"id", "actor", "parents", "value"};
constexpr json::RecordShape revision_shape{"Revision", revision_members, json::Unknown::skip, 4};

// The reader hands out read-only members; these point into a value that the
// store reader owns, so their item values may be moved out.
json::Value& owned(const json::Value* member) { return *const_cast<json::Value*>(member); }

// True when `held` has exactly these members: a revision made of them would
// be `held` again, text and id included.
bool same_members(const Revision& held, const std::string& id, const std::string& actor, const RevisionIds& parents,
                  const json::Value* content) {
  // An explicit `"value":null` compares as an absent value.
  if (content != nullptr && content->is_null()) content = nullptr;
  if (held.id() != id || held.actor() != actor || held.parents() != parents) return false;
  // With at least one side absent, the pointers are equal only when both are null.
  if (content == nullptr || held.value() == nullptr) return content == held.value();
  return json::same_value(*held.value(), *content);
}

// The members of one revision; `content` points into the value read.
struct RevisionParts {
  std::string id;
  std::string actor;
  RevisionIds parents;
  const json::Value* content = nullptr;

  // Const only for the parts themselves: the value they point at is moved from, so a second call
  // would not give the content again.
  [[nodiscard]] std::optional<json::Value> take_content() const {
    if (content == nullptr) return std::nullopt;
    return std::move(owned(content));
  }
};

json::Read<RevisionParts> revision_parts(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto reader, json::RecordReader::open(value, revision_shape, notes));
  RevisionParts parts;
  CORE_TRY(parts.id, reader.text(0));
  CORE_TRY(parts.actor, reader.text(1));
  CORE_TRY(const auto* parents_value, reader.required(2));
  CORE_TRY(parts.parents, revision_ids_from_value(*parents_value, notes));
  parts.content = reader.member(3);
  return parts;
}

}  // namespace

// `value` is const in type only: the object behind it must really be mutable, because its content
// may be moved out through `owned`.
json::Read<Revision> revision_from_value(const json::Value& value, const json::Annotations* notes,
                                         const Revision* held) {
  CORE_TRY(auto parts, revision_parts(value, notes));
  // This comparison must come before `take_content`, which empties the value it reads.
  if (held != nullptr && same_members(*held, parts.id, parts.actor, parts.parents, parts.content)) return *held;
  auto content = parts.take_content();
  return Revision(std::move(parts.id), std::move(parts.actor), std::move(parts.parents), std::move(content));
}

json::Read<Revision> revision_as_written(const json::Value& value, std::string text, std::string revision_id) {
  CORE_TRY(auto parts, revision_parts(value, nullptr));
  auto content = parts.take_content();
  return Revision::as_written(std::move(parts.id), std::move(parts.actor), std::move(parts.parents), std::move(content),
                              std::move(text), std::move(revision_id));
}

namespace {

json::Read<ItemRevisions> item_from_value(const json::Value& item, const json::Value& revisions,
                                          const json::Annotations* notes, const ItemRevisions* known) {
  // The error is raised on the enclosing `revisions` object, which is passed in for this alone.
  if (!item.is_object())
    return unexpected(json::value_error(revisions, notes, "invalid type: an item of `revisions` is no object"));
  ItemRevisions out;
  // `id` is the key the revision is filed under; it is stored as read and not compared with the
  // revision's own `id` member.
  for (const auto& [id, revision] : item.get_ref<const json::Object&>()) {
    const Revision* held = nullptr;
    if (known != nullptr)
      if (const auto found = known->find(id); found != known->end()) held = &found->second;
    CORE_TRY(auto read, revision_from_value(revision, notes, held));
    out.emplace_hint(out.end(), id, std::move(read));
  }
  return out;
}

}  // namespace

json::Read<Store> store_from_value(json::Value value, const json::Annotations* notes, const Store* known) {
  CORE_TRY(const auto reader, json::RecordReader::open(value, store_shape, notes));
  CORE_TRY(auto format, reader.text(0));
  CORE_TRY(auto library, reader.text(1));
  CORE_TRY(const auto* revisions, reader.required(2));
  if (!revisions->is_object()) return unexpected(reader.type_error(2, "an object"));
  Store store(std::move(format), std::move(library));
  for (const auto& [key, item] : revisions->get_ref<const json::Object&>()) {
    const ItemRevisions* known_item = nullptr;
    if (known != nullptr)
      if (const auto found = known->revisions().find(key); found != known->revisions().end())
        known_item = &found->second;
    CORE_TRY(auto read, item_from_value(item, *revisions, notes, known_item));
    // An item given as `{}` is filed as well, with no revisions.
    store.set_item(key, std::move(read));
  }
  return store;
}

json::Read<RevisionIds> revision_ids_from_value(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto ids, json::texts_from_value(value, notes, "revision ids"));
  return RevisionIds(ids.begin(), ids.end());
}

json::Read<Store> read_store(std::string_view text, std::size_t max_bytes, const Store* known) {
  // The canonical reader is not given the limit, so longer texts skip it and meet `max_bytes` in
  // `read_document`.
  if (known != nullptr && text.size() <= max_bytes)
    if (auto canonical = read_canonical_store(text, *known)) return std::move(*canonical);
  CORE_TRY(auto document, json::read_document(text, max_bytes));
  // Only `document.value` is moved from; the notes stay in `document`, which outlives the call
  // that borrows them.
  return store_from_value(std::move(document.value), &document.notes, known);
}

}  // namespace core::sync
