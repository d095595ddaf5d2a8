#include "core/sync/revision.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <string_view>
#include <vector>

#include "core/crypto/sha256.hpp"
#include "core/json/canonical.hpp"
#include "core/json/equal.hpp"
#include "core/json/reader.hpp"

namespace core::sync {
namespace {

// Everything before the value's text.
void append_fields_start(std::string& out, const std::string& id, const std::string& actor,
                         const RevisionIds& parents) {
  out += "{\"id\":";
  json::append_string(out, id);
  out += ",\"actor\":";
  json::append_string(out, actor);
  out += ",\"parents\":[";
  bool first = true;
  for (const auto& parent : parents) {
    if (!first) out.push_back(',');
    first = false;
    json::append_string(out, parent);
  }
  out += "],\"value\":";
}

// Keeps the text that `written` holds at its exact size, with its SHA-256.
struct Written {
  std::string text;
  std::string revision_id;
};
Written kept(const std::string& written) {
  std::string text(written);
  std::string revision_id = crypto::sha256_hex(text);
  return {std::move(text), std::move(revision_id)};
}

// The length of what append_fields_start writes for these members.
std::size_t fields_start_size(std::string_view id, std::string_view actor, const RevisionIds& parents) {
  std::size_t size = 6 + json::string_text_size(id) + 9 + json::string_text_size(actor) + 12;
  // Each parent with the comma or the bracket after it; the bracket alone
  // without parents.
  for (const auto& parent : parents) size += json::string_text_size(parent) + 1;
  if (parents.empty()) ++size;
  return size + 1 + 8;  // the comma and "value":
}

// The text of a revision of these members whose value's text is
// `value_text`, with its SHA-256: written once, at its exact size, as the
// revisions of an import come to megabytes.
Written written_around(const std::string& id, const std::string& actor, const RevisionIds& parents,
                       std::string_view value_text) {
  std::string text;
  text.reserve(revision_text_size(id, actor, parents, value_text.size()));
  append_fields_start(text, id, actor, parents);
  text += value_text;
  text.push_back('}');
  std::string revision_id = crypto::sha256_hex(text);
  return {std::move(text), std::move(revision_id)};
}

// The value of a revision made from its value's text, read back from there.
// The text is this program's canonical writing of a value, which reads.
json::Value value_read_back(const Revision& revision) {
  const auto text = value_text(revision);
  if (!text) std::abort();
  auto read = json::read(*text, text->size());
  if (!read) std::abort();
  return std::move(read).value();
}

}  // namespace

Revision::Revision(std::string id, std::string actor, RevisionIds parents, std::optional<json::Value> value) {
  if (value && value->is_null()) value.reset();
  // Written where the room is already there, then kept at its exact size: a
  // library loads thousands of revisions, and growing each text step by step
  // would allocate several times per revision.
  thread_local std::string written;
  written.clear();
  append_fields_start(written, id, actor, parents);
  if (value) json::append_canonical(written, *value);
  else written += "null";
  written.push_back('}');
  auto [text, revision_id] = kept(written);
  *this = as_written(std::move(id), std::move(actor), std::move(parents), std::move(value), std::move(text),
                     std::move(revision_id));
}

Revision::Revision(std::string id, std::string actor, RevisionIds parents, json::Value value,
                   std::string_view value_text) {
  auto [text, revision_id] = written_around(id, actor, parents, value_text);
  body_ = made(std::move(id), std::move(actor), std::move(parents), std::move(value), std::move(text),
               std::move(revision_id), false);
}

Revision Revision::of_value_text(std::string id, std::string actor, RevisionIds parents, std::string_view value_text) {
  auto [text, revision_id] = written_around(id, actor, parents, value_text);
  Revision revision;
  revision.body_ = made(std::move(id), std::move(actor), std::move(parents), std::nullopt, std::move(text),
                        std::move(revision_id), true);
  return revision;
}

std::shared_ptr<const Revision::Body> Revision::made(std::string id, std::string actor, RevisionIds parents,
                                                     std::optional<json::Value> value, std::string text,
                                                     std::string revision_id, bool value_in_text) {
  auto body = std::make_shared<Body>();
  body->id = std::move(id);
  body->actor = std::move(actor);
  body->parents = std::move(parents);
  body->value = std::move(value);
  body->revision_id = std::move(revision_id);
  body->text = std::move(text);
  body->value_in_text = value_in_text;
  return body;
}

Revision Revision::as_written(std::string id, std::string actor, RevisionIds parents, std::optional<json::Value> value,
                              std::string text, std::string revision_id) {
  if (value && value->is_null()) value.reset();
  Revision revision;
  revision.body_ = made(std::move(id), std::move(actor), std::move(parents), std::move(value), std::move(text),
                        std::move(revision_id), false);
  return revision;
}

const json::Value* Revision::value() const {
  const Body& body = *body_;
  if (body.value_in_text) std::call_once(body.value_read, [&] { body.value = value_read_back(*this); });
  return body.value ? &*body.value : nullptr;
}

json::Value Revision::take_value() && {
  if (!body_ || value() == nullptr) {
    body_.reset();
    return json::Value();
  }
  const std::shared_ptr<const Body> body = std::move(body_);
  if (body.use_count() != 1) return *body->value;
  // Nothing else sees the body, so nothing reads the value meanwhile.
  return std::move(*body->value);
}

namespace {

// Calls `f(entry)` for each revision of `revisions`, in id order, that none
// of them names as a parent. The parents named are gathered as sorted views:
// an item's history can hold hundreds of revisions, and a set of copied ids
// costs an allocation each. Both lists are then in ascending order and are
// compared in one walk. Most items hold a few revisions, whose parents fit
// on the stack.
template <class F>
void for_each_head(const ItemRevisions& revisions, F&& f) {
  std::size_t count = 0;
  for (const auto& [id, revision] : revisions) count += revision.parents().size();
  constexpr std::size_t few = 16;
  std::array<std::string_view, few> held;
  std::vector<std::string_view> grown(count > few ? count : 0);
  const std::span<std::string_view> named(count > few ? grown.data() : held.data(), count);
  auto to = named.begin();
  for (const auto& [id, revision] : revisions) to = std::copy(revision.parents().begin(), revision.parents().end(), to);
  std::sort(named.begin(), named.end());
  auto parent = named.begin();
  for (const auto& entry : revisions) {
    parent = std::lower_bound(parent, named.end(), std::string_view(entry.first));
    if (parent == named.end() || *parent != entry.first) f(entry);
  }
}

}  // namespace

RevisionIds heads(const ItemRevisions& revisions) {
  if (revisions.size() == 1) return {revisions.begin()->first};
  RevisionIds out;
  for_each_head(revisions, [&](const auto& head) { out.insert(out.end(), head.first); });
  return out;
}

const Revision* sole_head(const ItemRevisions& revisions) {
  if (revisions.size() == 1) return &revisions.begin()->second;
  const Revision* found = nullptr;
  std::size_t count = 0;
  for_each_head(revisions, [&](const auto& head) {
    found = &head.second;
    ++count;
  });
  return count == 1 ? found : nullptr;
}

bool has_heads(const ItemRevisions& revisions, const RevisionIds& ids) {
  if (revisions.size() == 1) return ids.size() == 1 && *ids.begin() == revisions.begin()->first;
  // Both in ascending order: each head must be the next id.
  auto next = ids.begin();
  bool same = true;
  for_each_head(revisions, [&](const auto& head) {
    same = same && next != ids.end() && *next == head.first;
    if (next != ids.end()) ++next;
  });
  return same && next == ids.end();
}

void append_heads_member(std::string& out, std::string_view key, std::string_view head) {
  out.reserve(out.size() + key.size() + head.size() + 8);  // quotes, colon, brackets, with room for an escape
  json::append_string(out, key);
  out += ":[";
  json::append_string(out, head);
  out.push_back(']');
}

void append_heads_member(std::string& out, std::string_view key, const RevisionIds& heads) {
  json::append_string(out, key);
  out += ":[";
  bool first = true;
  for (const auto& head : heads) {
    if (!first) out.push_back(',');
    first = false;
    json::append_string(out, head);
  }
  out.push_back(']');
}

void append_heads_member(std::string& out, std::string_view key, const ItemRevisions& revisions) {
  // The common case, without working out the heads.
  if (revisions.size() == 1) return append_heads_member(out, key, revisions.begin()->first);
  append_heads_member(out, key, heads(revisions));
}

bool same_value(const Revision& a, const Revision& b) {
  if (a.value() == nullptr || b.value() == nullptr) return a.value() == b.value();
  return json::same_value(*a.value(), *b.value());
}

void append_revision(std::string& out, const Revision& revision) { out += revision.text(); }

std::string revision_to_text(const Revision& revision) {
  std::string out;
  append_revision(out, revision);
  return out;
}

namespace {

// The JSON string that opens `text`, as far as its closing quote; empty
// when there is none.
std::string_view leading_string(std::string_view text) {
  if (!text.starts_with('"')) return {};
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] == '\\') ++i;
    else if (text[i] == '"') return text.substr(0, i + 1);
  }
  return {};
}

}  // namespace

std::optional<ValueFormPieces> value_form_pieces(const Revision& revision) {
  constexpr std::string_view id_key = "{\"id\":";
  constexpr std::string_view actor_key = ",\"actor\":";
  std::string_view rest = revision.text();
  if (!rest.starts_with(id_key)) return std::nullopt;
  rest.remove_prefix(id_key.size());
  const std::string_view id = leading_string(rest);
  rest.remove_prefix(id.size());
  if (id.empty() || !rest.starts_with(actor_key)) return std::nullopt;
  rest.remove_prefix(actor_key.size());
  const std::string_view actor = leading_string(rest);
  if (actor.empty()) return std::nullopt;
  rest.remove_prefix(actor.size());
  return ValueFormPieces{"{\"actor\":", actor, ",\"id\":", id, rest};
}

std::size_t revision_text_size(std::string_view id, std::string_view actor, const RevisionIds& parents,
                               std::size_t value_text_size) {
  return fields_start_size(id, actor, parents) + value_text_size + 1;
}

std::optional<std::string_view> value_text(const Revision& revision) {
  // Measured from the members rather than read from the text: ids and
  // actors are long, and seldom escaped.
  constexpr std::string_view value_key = "\"value\":";
  const std::size_t at = fields_start_size(revision.id(), revision.actor(), revision.parents());
  const std::string_view text = revision.text();
  if (at >= text.size() || text.substr(at - value_key.size(), value_key.size()) != value_key || !text.ends_with('}'))
    return std::nullopt;
  return text.substr(at, text.size() - at - 1);
}

}  // namespace core::sync
