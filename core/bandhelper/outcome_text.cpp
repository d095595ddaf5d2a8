/*
 * Writes an import outcome as one JSON text, joining list items that are already written instead
 * of building a value for the whole. rest_text and tail_text write the other parts, and
 * outcome_text puts all pieces in order into one string. The braces and commas are spread over
 * these pieces, so they form valid JSON only together and in this order.
 */
#include "core/bandhelper/outcome_text.hpp"

#include <array>
#include <cstddef>
#include <span>

#include "core/bandhelper/device_controls.hpp"
#include "core/json/canonical.hpp"
#include "core/library/bundle.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/sync/heads_value.hpp"

namespace core::bandhelper {
namespace {

using Texts = std::span<const std::string_view>;

// An upper bound: two brackets and one comma per text, which is one comma too many unless the list
// is empty. Texts of 3 and 4 bytes count as 11 and take 10.
std::size_t list_size(Texts texts) {
  std::size_t size = 2 + texts.size();
  for (const std::string_view text : texts) size += text.size();
  return size;
}

// `name` brings its own comma or opening braces, and the texts go in unescaped, so each must
// already be valid JSON.
void append_list(std::string& out, std::string_view name, Texts texts) {
  out += name;
  out.push_back('[');
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i != 0) out.push_back(',');
    out += texts[i];
  }
  out.push_back(']');
}

// Everything of the answer but the bundle's lists, each as the canonical
// writer writes it.
std::string rest_text(const ImportOutcome& outcome) {
  std::string out;
  const library::Bundle& bundle = outcome.bundle;
  out += R"(,"heads":)";
  json::append_canonical(out, sync::heads_map_to_value(bundle.heads));
  if (bundle.local_profile) {
    out += R"(,"local_profile":)";
    json::append_canonical(out, local_profile_to_json(*bundle.local_profile));
  }
  return out;
}

std::string tail_text(const ImportOutcome& outcome) {
  std::string out;
  // The first brace closes the bundle, which the first of the names in outcome_text opened.
  out += R"(},"layouts":)";
  json::append_canonical(out, outcome.layouts);
  out += R"(,"settings_provenance":)";
  json::append_string(out, outcome.settings_provenance);
  out += R"(,"trigger_defaults":)";
  json::append_canonical(out, presets::trigger_settings_to_value(outcome.trigger_defaults));
  out += R"(,"warnings":[)";
  for (std::size_t i = 0; i < outcome.warnings.size(); ++i) {
    if (i != 0) out.push_back(',');
    json::append_string(out, outcome.warnings[i]);
  }
  out += "]}";
  return out;
}

}  // namespace

std::string outcome_text(const ImportOutcome& outcome, const ItemTexts& texts) {
  // Both texts are made first so that their sizes count in the reservation below.
  const std::string rest = rest_text(outcome);
  const std::string tail = tail_text(outcome);
  // The members of each object in the byte order of their names, as the
  // canonical writer puts them.
  constexpr std::array<std::string_view, 5> names{R"({"bundle":{"devices":)", R"(,"presets":)", R"(,"sets":)",
                                                  R"(,"songs":)", R"(,"source_layouts":)"};
  std::size_t size = rest.size() + tail.size();
  for (const std::string_view name : names) size += name.size();
  for (const Texts list : {texts.devices, texts.presets, texts.sets, texts.songs, texts.source_layouts})
    size += list_size(list);
  std::string out;
  out.reserve(size);
  append_list(out, names[0], texts.devices);
  // "heads" and "local_profile" sort between "devices" and "presets", hence this place.
  out += rest;
  append_list(out, names[1], texts.presets);
  append_list(out, names[2], texts.sets);
  append_list(out, names[3], texts.songs);
  append_list(out, names[4], texts.source_layouts);
  out += tail;
  return out;
}

}  // namespace core::bandhelper
