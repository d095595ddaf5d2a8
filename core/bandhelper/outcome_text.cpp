#include "core/bandhelper/outcome_text.hpp"

#include <array>
#include <cstddef>
#include <vector>

#include "core/bandhelper/device_controls.hpp"
#include "core/json/canonical.hpp"
#include "core/library/bundle.hpp"
#include "core/presets/trigger_settings.hpp"
#include "core/records/setlist.hpp"
#include "core/records/song.hpp"
#include "core/records/source_layout.hpp"
#include "core/sync/heads_value.hpp"

namespace core::bandhelper {
namespace {

using Texts = std::vector<std::string_view>;

template <class Record>
Texts item_texts(const std::vector<Record>& records, std::string_view prefix, const ItemText& item_text) {
  Texts texts;
  texts.reserve(records.size());
  std::string key(prefix);
  for (const Record& record : records) {
    key.resize(prefix.size());
    key += record.id;
    texts.push_back(item_text(key));
  }
  return texts;
}

std::size_t list_size(const Texts& texts) {
  std::size_t size = 2 + texts.size();
  for (const std::string_view text : texts) size += text.size();
  return size;
}

void append_list(std::string& out, std::string_view name, const Texts& texts) {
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

std::string outcome_text(const ImportOutcome& outcome, const ItemText& item_text) {
  const library::Bundle& bundle = outcome.bundle;
  const Texts devices = item_texts(bundle.devices, library::device_key_prefix, item_text);
  const Texts presets = item_texts(bundle.presets, library::preset_key_prefix, item_text);
  const Texts sets = item_texts(bundle.sets, records::setlist_key_prefix, item_text);
  const Texts songs = item_texts(bundle.songs, records::song_key_prefix, item_text);
  const Texts layouts = item_texts(bundle.source_layouts, records::source_layout_prefix, item_text);
  const std::string rest = rest_text(outcome);
  const std::string tail = tail_text(outcome);
  // The members of each object in the byte order of their names, as the
  // canonical writer puts them.
  constexpr std::array<std::string_view, 5> names{R"({"bundle":{"devices":)", R"(,"presets":)", R"(,"sets":)",
                                                  R"(,"songs":)", R"(,"source_layouts":)"};
  std::size_t size = rest.size() + tail.size();
  for (const std::string_view name : names) size += name.size();
  for (const Texts* list : {&devices, &presets, &sets, &songs, &layouts}) size += list_size(*list);
  std::string out;
  out.reserve(size);
  append_list(out, names[0], devices);
  out += rest;
  append_list(out, names[1], presets);
  append_list(out, names[2], sets);
  append_list(out, names[3], songs);
  append_list(out, names[4], layouts);
  out += tail;
  return out;
}

}  // namespace core::bandhelper
