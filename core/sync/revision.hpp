#pragma once
// One version of one item of a revision store, and its canonical text.
//
// A revision is never changed once it is made. Its canonical text and its
// revision id (the SHA-256 of that text) are therefore worked out once,
// when it is made, and every check reads them from there; copies share one
// immutable body, so copying a store copies no item values. A revision made
// from its value's text alone reads its value from that text when first
// asked (once, whichever thread asks): a working copy that is answered from
// texts and then dropped never builds a value.

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/json/value.hpp"

namespace core::sync {

// Revision ids (or item keys) in ascending byte order.
using RevisionIds = std::set<std::string, std::less<>>;

class Revision {
 public:
  // `id` is the item key of the item that the revision belongs to; a null
  // `value` is the same as none: the item is deleted in this version.
  Revision(std::string id, std::string actor, RevisionIds parents, std::optional<json::Value> value);
  // The same for a value that is not null, whose canonical text the caller
  // has written already as `value_text`.
  Revision(std::string id, std::string actor, RevisionIds parents, json::Value value, std::string_view value_text);
  // The same from the text of a value that is not null alone.
  [[nodiscard]] static Revision of_value_text(std::string id, std::string actor, RevisionIds parents,
                                              std::string_view value_text);

  // The revision of these members whose canonical text and revision id are
  // `text` and `revision_id`, taken as they stand: only for a revision read
  // back from a text that this program wrote and kept to itself, which it
  // made as the constructor makes it.
  [[nodiscard]] static Revision as_written(std::string id, std::string actor, RevisionIds parents,
                                           std::optional<json::Value> value, std::string text, std::string revision_id);

  [[nodiscard]] const std::string& id() const { return body_->id; }
  [[nodiscard]] const std::string& actor() const { return body_->actor; }
  [[nodiscard]] const RevisionIds& parents() const { return body_->parents; }
  // The item in this version, or nullptr when the version deletes it.
  [[nodiscard]] const json::Value* value() const;
  // Whether the version deletes the item, without the value read.
  [[nodiscard]] bool deletes() const { return !body_->value_in_text && !body_->value; }

  // The lower-case hexadecimal SHA-256 of the canonical text.
  [[nodiscard]] const std::string& revision_id() const { return body_->revision_id; }
  // The length of the canonical text in bytes.
  [[nodiscard]] std::size_t text_size() const { return body_->text.size(); }
  // The canonical text, kept so that writing a store is mostly copying.
  [[nodiscard]] const std::string& text() const { return body_->text; }

  // True when both are the same made revision (not merely equal ones).
  [[nodiscard]] bool shares_body(const Revision& other) const { return body_ == other.body_; }

  // The value (null for a deletion), and the revision is spent: moved out
  // when no copy of the revision is left elsewhere, as in a working copy
  // about to be dropped, and copied otherwise.
  [[nodiscard]] json::Value take_value() &&;

 private:
  struct Body {
    std::string id;
    std::string actor;
    RevisionIds parents;
    // Made from the text on first use when `value_in_text`.
    mutable std::optional<json::Value> value;
    std::string revision_id;
    std::string text;
    bool value_in_text = false;
    mutable std::once_flag value_read;
  };

  Revision() = default;
  // Takes the members; `value` is the value, or none for a deletion or for a
  // value left in the text.
  static std::shared_ptr<const Body> made(std::string id, std::string actor, RevisionIds parents,
                                          std::optional<json::Value> value, std::string text, std::string revision_id,
                                          bool value_in_text);

  std::shared_ptr<const Body> body_;
};

// The revisions of one item: revision id → revision.
using ItemRevisions = std::map<std::string, Revision, std::less<>>;

// The ids of `revisions` that no revision of them names as a parent.
[[nodiscard]] RevisionIds heads(const ItemRevisions& revisions);
// The one head of `revisions`, without a list of ids made; nullptr when
// they have none or several.
[[nodiscard]] const Revision* sole_head(const ItemRevisions& revisions);
// Whether `heads(revisions)` equals `ids`, without a list of heads made.
[[nodiscard]] bool has_heads(const ItemRevisions& revisions, const RevisionIds& ids);

// Appends `"key":["head",...]`: the item key and its heads as one member of
// a JSON object.
void append_heads_member(std::string& out, std::string_view key, const ItemRevisions& revisions);
// The same for an item whose one head is `head`.
void append_heads_member(std::string& out, std::string_view key, std::string_view head);
// The same for an item whose heads are `heads`.
void append_heads_member(std::string& out, std::string_view key, const RevisionIds& heads);

// True when both carry JSON-equal values (1 and 1.0 differ), or both none.
[[nodiscard]] bool same_value(const Revision& a, const Revision& b);

// The revision id of `revision`: the only id under which it may be stored.
[[nodiscard]] inline const std::string& revision_id(const Revision& revision) { return revision.revision_id(); }

// The canonical text of one revision: `id`, `actor`, `parents` (ascending)
// and `value` (null when there is none), without white space.
[[nodiscard]] std::string revision_to_text(const Revision& revision);
void append_revision(std::string& out, const Revision& revision);

// The same revision as the canonical text of its value form: the members in
// key order put `actor` before `id`, and the rest is the same writer's. In
// pieces that follow one another, taken from the revision's own text; none
// for a text that is not laid out as this program writes it.
using ValueFormPieces = std::array<std::string_view, 5>;
[[nodiscard]] std::optional<ValueFormPieces> value_form_pieces(const Revision& revision);

// The length of the canonical text of a revision of these members whose
// value's text is `value_text_size` bytes long, without the text written.
[[nodiscard]] std::size_t revision_text_size(std::string_view id, std::string_view actor, const RevisionIds& parents,
                                             std::size_t value_text_size);

// The canonical text of the revision's value ("null" for none), taken from
// the revision's own text; none for a text not laid out as this program
// writes it.
[[nodiscard]] std::optional<std::string_view> value_text(const Revision& revision);

}  // namespace core::sync
