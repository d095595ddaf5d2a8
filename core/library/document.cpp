/*
 * Reads the library document from JSON text and writes it back. A read first tries a quick way
 * that cuts the store out of the text, reads it apart and passes it to the member reader along
 * with the rest; when that gives nothing, the whole text goes through the full reader. Writing
 * goes through one function that lays the members down in a fixed order and takes the treatment of
 * the two stores, the document's own and the one in its scopes, as a choice. The size count uses
 * that same function, so it follows the written form.
 */
#include "core/library/document.hpp"

#include <array>

#include "core/agenda/event_json.hpp"
#include "core/json/member_span.hpp"
#include "core/json/object_text.hpp"
#include "core/library/save.hpp"
#include "core/sync/canonical_store_reader.hpp"
#include "core/sync/store_reader.hpp"

namespace core::library {
namespace {

namespace field {
// Each value is the index of its name in `names`, so a member added or moved here must move there
// too: `store` is 5, and `names[5]` is "store".
enum : std::size_t {
  identity,
  scopes,
  cue_binding,
  local_title_link,
  actor,
  store,
  current,
  active_set,
  rehearsals,
  current_index,
  trigger_settings,
  device_controls,
  profile_provenance,
  agenda_feed_url,
  agenda_refreshed_at,
  online_agenda,
};
}  // namespace field

constexpr std::array<std::string_view, 16> names{"identity",
                                                 "scopes",
                                                 "cue_binding",
                                                 "local_title_link",
                                                 "actor",
                                                 "store",
                                                 "current",
                                                 "active_set",
                                                 "rehearsals",
                                                 "current_index",
                                                 "trigger_settings",
                                                 "device_controls",
                                                 "profile_provenance",
                                                 "agenda_feed_url",
                                                 "agenda_refreshed_at",
                                                 "online_agenda"};
// The array form must reach `active_set`; the members after it have defaults.
constexpr json::RecordShape shape{"Data", names, json::Unknown::skip, 8};

// A record member that may be missing (then `missing`) but not null.
template <class T, class F>
json::Read<T> not_null(const json::RecordReader& r, std::size_t index, F read, T missing) {
  // For `rehearsals`, an absent member gives the empty list passed in, a null gives a type error,
  // and anything else goes to `read`.
  const json::Value* v = r.member(index);
  if (v == nullptr) return missing;
  if (v->is_null()) return unexpected(r.type_error(index, "a record"));
  return read(*v, r.notes());
}

// Fits the reader of device controls to `not_null`, which needs a plain `Controls`: a read that
// succeeds with nothing in it becomes an empty `Controls`.
json::Read<presets::Controls> controls(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(auto read, presets::device_controls_from_value(value, notes));
  return read ? std::move(*read) : presets::Controls{};
}

// `store`, when given, was read from the text already: the member then only
// has to be there.
json::Read<Data> read_members(json::Value& value, const json::Annotations* notes, sync::Store* store) {
  CORE_TRY(const auto r, json::RecordReader::open(value, shape, notes));
  // Checked before any member is read, so a missing actor is reported even when `identity` is bad
  // too. The store check also covers the dereference further down.
  if (!r.has(field::actor)) return unexpected(r.missing_error(field::actor));
  if (!r.has(field::store)) return unexpected(r.missing_error(field::store));
  Data d;
  CORE_TRY(d.identity, not_null(r, field::identity, records::read_identity, records::Identity{}));
  // Fetched from `value` itself, not through `r`, because the scopes are moved out of it rather
  // than copied; nothing may read this member afterwards.
  if (auto* scopes = json::member_of(value, shape, field::scopes)) {
    if (scopes->is_null()) return unexpected(r.type_error(field::scopes, "a record"));
    CORE_TRY(d.scopes, scopes::local_from_json(std::move(*scopes), notes));
  }
  if (const auto* binding = r.member(field::cue_binding)) {
    CORE_TRY(d.cue_binding, records::read_cue_binding(*binding, notes));
  }
  CORE_TRY(d.local_title_link, r.optional_flag(field::local_title_link));
  CORE_TRY(d.actor, r.text(field::actor));
  if (store != nullptr) {
    d.store = std::move(*store);
  } else {
    CORE_TRY(d.store, sync::store_from_value(std::move(*json::member_of(value, shape, field::store)), notes));
  }
  CORE_TRY(d.current, r.optional_text(field::current));
  CORE_TRY(d.active_set, r.optional_text(field::active_set));
  CORE_TRY(d.rehearsals, not_null(r, field::rehearsals, records::read_rehearsals, std::vector<records::Rehearsal>{}));
  CORE_TRY(d.current_index, r.optional_unsigned(field::current_index));
  CORE_TRY(d.trigger_settings, not_null(r, field::trigger_settings, presets::trigger_settings_from_value,
                                        presets::default_trigger_settings()));
  CORE_TRY(d.device_controls, not_null(r, field::device_controls, controls, presets::Controls{}));
  CORE_TRY(d.profile_provenance, r.optional_text(field::profile_provenance));
  CORE_TRY(d.agenda_feed_url, r.optional_text(field::agenda_feed_url));
  CORE_TRY(d.agenda_refreshed_at, r.optional_text(field::agenda_refreshed_at));
  if (const auto* agenda = r.member(field::online_agenda)) {
    CORE_TRY(d.online_agenda, agenda::read_cache(*agenda, notes));
  }
  return d;
}

// A document as this program writes it: the store, nearly all of its bytes,
// read the quick way, the rest by the full reader with the store left out.
// Any doubt gives none, and the whole text is read the full way, whose
// errors are the only ones a document has. The store lies one object deep.
std::optional<Data> read_written(std::string_view text, sync::Written written) {
  const auto span = json::member_span(text, "store");
  if (!span) return std::nullopt;
  auto store = sync::read_written_store(text.substr(span->begin, span->end - span->begin), 1, written);
  if (!store) return std::nullopt;
  std::string rest;
  // The 4 is the length of the `null` that takes the store's place, so that `read_members` still
  // finds the member: a text of 1000 bytes with a store of 900 leaves 104.
  rest.reserve(text.size() - (span->end - span->begin) + 4);
  rest.append(text.substr(0, span->begin)).append("null").append(text.substr(span->end));
  auto doc = json::read_document(rest, max_library_bytes);
  if (!doc) return std::nullopt;
  // `read_members` moves the store out through this pointer. A failure after that loses nothing,
  // since the caller starts again from `text`.
  auto read = read_members(doc->value, &doc->notes, &*store);
  if (!read) return std::nullopt;
  return std::move(*read);
}

}  // namespace

Data first_start_document(std::string actor) {
  Data d;
  d.actor = std::move(actor);
  return d;
}

Data clone_library_document(const Data& document) { return document; }

json::Read<Data> read_library_document(std::string_view text, sync::Written written) {
  // A text over the limit is not tried the quick way; the full reader, which is given the same
  // limit, answers for it.
  if (text.size() <= max_library_bytes)
    if (auto read = read_written(text, written)) return std::move(*read);
  CORE_TRY(auto doc, json::read_document(text, max_library_bytes));
  return read_members(doc.value, &doc.notes, nullptr);
}

std::string library_document_to_text(const Data& document) { return library_document_pieces(document).text(); }

namespace {

// How the two stores go into the text: from the chunk texts kept in
// `SavedTexts`, revision by revision, or not at all, their sizes counted
// apart.
enum class Stores { saved, referred, counted };

// `kept` is dereferenced only for `saved`, so the other two ways may pass null. For `counted` the
// writer adds nothing.
scopes::AppendStore store_writer(Stores how, std::vector<sync::ChunkText>* kept) {
  return [how, kept](json::PieceText& text, const sync::Store& store) {
    if (how == Stores::saved) sync::append_store_text(text, store, *kept);
    if (how == Stores::referred) sync::append_store_text(text, store);
  };
}

json::PieceText document_pieces(const Data& d, Stores how, SavedTexts* saved) {
  json::PieceText text;
  // `o` writes into the string that `text` holds, while the stores go through `text` itself; the
  // calls must therefore stay in the order of the members.
  std::string& out = text.written();
  json::ObjectText o(out);
  records::append_identity_text(o.member("identity"), d.identity);
  o.member("scopes");
  scopes::append_local_text(text, d.scopes, store_writer(how, saved ? &saved->scopes : nullptr));
  // An unset binding, title flag or online agenda is left out altogether, while unset texts and an
  // unset index are written as `null`.
  if (d.cue_binding) records::append_cue_binding_text(o.member("cue_binding"), *d.cue_binding);
  if (d.local_title_link) o.flag("local_title_link", *d.local_title_link);
  o.text("actor", d.actor);
  o.member("store");
  store_writer(how, saved ? &saved->store : nullptr)(text, d.store);
  o.text_or_null("current", d.current);
  o.text_or_null("active_set", d.active_set);
  records::append_rehearsals_text(o.member("rehearsals"), d.rehearsals);
  if (d.current_index) {
    o.number("current_index", *d.current_index);
  } else {
    o.member("current_index") += "null";
  }
  presets::append_trigger_settings_text(o.member("trigger_settings"), d.trigger_settings);
  presets::append_device_controls_text(o.member("device_controls"), d.device_controls);
  o.text_or_null("profile_provenance", d.profile_provenance);
  o.text_or_null("agenda_feed_url", d.agenda_feed_url);
  o.text_or_null("agenda_refreshed_at", d.agenda_refreshed_at);
  if (d.online_agenda) agenda::cache_to_text(*d.online_agenda, o.member("online_agenda"));
  o.close();
  return text;
}

}  // namespace

json::PieceText library_document_pieces(const Data& d) { return document_pieces(d, Stores::referred, nullptr); }

json::PieceText library_document_pieces(const Data& d, SavedTexts& saved) {
  return document_pieces(d, Stores::saved, &saved);
}

// `counted` leaves both stores out of the pieces, so their sizes are added here: 300 bytes of
// other members with stores of 5000 and 200 give 5500.
std::size_t library_document_size(const Data& d) {
  return document_pieces(d, Stores::counted, nullptr).size() + d.store.text_size() + d.scopes.store.text_size();
}

}  // namespace core::library
