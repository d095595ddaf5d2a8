#include "peer/member_profiles/records.hpp"

#include "core/json/canonical.hpp"

namespace peer::member_profiles {
namespace {

using core::json::append_string;
using core::json::append_unsigned;

void write_confirmed(std::string& out, const std::optional<Confirmed>& confirmed) {
  if (!confirmed) {
    out += "null";
    return;
  }
  out += "{\"revision\":";
  append_unsigned(out, confirmed->revision);
  out += ",\"data\":";
  core::json::append_canonical(out, confirmed->data);
  out.push_back('}');
}

void write_patch(std::string& out, const Patch& patch) {
  out += "{\"id\":";
  append_string(out, patch.id);
  out += ",\"at\":";
  append_unsigned(out, patch.at);
  out += ",\"base_revision\":";
  if (patch.base_revision) {
    append_unsigned(out, *patch.base_revision);
  } else {
    out += "null";
  }
  out += ",\"section\":";
  append_string(out, patch.section);
  out += ",\"path\":[";
  for (std::size_t i = 0; i < patch.path.size(); ++i) {
    if (i > 0) out.push_back(',');
    append_string(out, patch.path[i]);
  }
  out += "],\"value\":";
  core::json::append_canonical(out, patch.value);
  out += ",\"remove\":";
  out += patch.remove ? "true" : "false";
  out.push_back('}');
}

}  // namespace

void write_entry(std::string& out, const Entry& entry) {
  out += "{\"protocol\":";
  append_string(out, entry.protocol);
  out += ",\"namespace\":";
  append_string(out, entry.namespace_name);
  out += ",\"member\":";
  append_string(out, entry.member);
  out += ",\"confirmed\":";
  write_confirmed(out, entry.confirmed);
  out += ",\"patches\":[";
  for (std::size_t i = 0; i < entry.patches.size(); ++i) {
    if (i > 0) out.push_back(',');
    write_patch(out, entry.patches[i]);
  }
  out += "]}";
}

namespace {

template <class List, class EntryOf>
std::string disk_text(std::uint8_t version, const List& entries, EntryOf entry_of) {
  std::string out = "{\"version\":";
  append_unsigned(out, version);
  out += ",\"entries\":[";
  bool first = true;
  for (const auto& item : entries) {
    if (!first) out.push_back(',');
    first = false;
    write_entry(out, entry_of(item));
  }
  out += "]}";
  return out;
}

}  // namespace

std::string entry_json(const Entry& entry) {
  std::string out;
  out.reserve(128);
  write_entry(out, entry);
  return out;
}

std::string write_disk(const Disk& disk) {
  return disk_text(disk.version, disk.entries, [](const Entry& entry) -> const Entry& { return entry; });
}

std::string write_journal(const Entries& entries) {
  return disk_text(disk_version, entries, [](const auto& item) -> const Entry& { return item.second; });
}

}  // namespace peer::member_profiles
