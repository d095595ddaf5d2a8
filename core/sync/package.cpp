/*
 * Turns a store into a JSON package, as a value or as text, and reads one back through the store
 * reader. `export_value_text` writes directly the form that `export_package` builds as a tree, and
 * falls back to the tree form for single revisions.
 */
#include "core/sync/package.hpp"

#include "core/json/canonical.hpp"
#include "core/sync/store_reader.hpp"

namespace core::sync {
namespace {

json::Value revision_to_value(const Revision& revision) {
  json::Value parents = json::Value::array();
  for (const auto& parent : revision.parents()) parents.push_back(parent);
  json::Value out = json::Value::object();
  out["actor"] = revision.actor();
  out["id"] = revision.id();
  out["parents"] = std::move(parents);
  // A revision without a value still gets the member, as null.
  out["value"] = revision.value() != nullptr ? *revision.value() : json::Value(nullptr);
  return out;
}

}  // namespace

json::Value export_package(const Store& store) {
  json::Value revisions = json::Value::object();
  auto& items = revisions.get_ref<json::Object&>();
  for (const auto& [key, item] : store.revisions()) {
    json::Value stored = json::Value::object();
    // Both maps are walked in ascending order, so each new member belongs at the end, and the hint
    // spares a search.
    auto& by_id = stored.get_ref<json::Object&>();
    for (const auto& [id, revision] : item) by_id.emplace_hint(by_id.end(), id, revision_to_value(revision));
    items.emplace_hint(items.end(), key, std::move(stored));
  }
  json::Value out = json::Value::object();
  out["format"] = store.format();
  out["library"] = store.library();
  out["revisions"] = std::move(revisions);
  return out;
}

std::string export_text(const Store& store) { return store_to_text(store); }

std::string export_value_text(const Store& store) {
  std::string out;
  // The reserved size only spares reallocations; the string still grows if the text is longer.
  out.reserve(store.text_size() + 64);
  out += "{\"format\":";
  json::append_string(out, store.format());
  out += ",\"library\":";
  json::append_string(out, store.library());
  out += ",\"revisions\":{";
  // The maps' order is the canonical one: ascending bytes.
  for (const auto& [key, item] : store.revisions()) {
    // The text ends in an opening brace only before an object's first member, so no separate flag
    // is needed to place the commas.
    if (out.back() != '{') out.push_back(',');
    json::append_string(out, key);
    out += ":{";
    for (const auto& [id, revision] : item) {
      if (out.back() != '{') out.push_back(',');
      json::append_string(out, id);
      out.push_back(':');
      // When the revision gives no ready pieces, its value form is built and written canonically
      // instead. Both branches must give the same members in the same order.
      if (const auto pieces = value_form_pieces(revision))
        for (const std::string_view piece : *pieces) out += piece;
      else
        json::append_canonical(out, revision_to_value(revision));
    }
    out.push_back('}');
  }
  out += "}}";
  return out;
}

json::Read<Store> package_from_value(json::Value value, const Store* known) {
  return store_from_value(std::move(value), nullptr, known);
}

// The byte limit goes in here, where the length of the text is known; the value reader above has
// no text to measure.
json::Read<Store> package_from_text(std::string_view text, const Store* known) {
  return read_store(text, max_package_text_bytes, known);
}

}  // namespace core::sync
