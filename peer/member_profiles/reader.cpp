#include "peer/member_profiles/reader.hpp"

#include <array>
#include <string_view>

namespace peer::member_profiles {
namespace {

namespace json = core::json;

constexpr std::array<std::string_view, 2> confirmed_names{"revision", "data"};
constexpr json::RecordShape confirmed_shape{"Confirmed", confirmed_names, json::Unknown::refuse, 2};

constexpr std::array<std::string_view, 7> patch_names{"id",   "at",    "base_revision", "section",
                                                      "path", "value", "remove"};
constexpr json::RecordShape patch_shape{"Patch", patch_names, json::Unknown::refuse, 7};

constexpr std::array<std::string_view, 5> entry_names{"protocol", "namespace", "member", "confirmed", "patches"};
constexpr json::RecordShape entry_shape{"Entry", entry_names, json::Unknown::refuse, 5};

constexpr std::array<std::string_view, 2> disk_names{"version", "entries"};
constexpr json::RecordShape disk_shape{"Disk", disk_names, json::Unknown::refuse, 2};

json::Read<Confirmed> read_confirmed(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, confirmed_shape, notes));
  Confirmed confirmed;
  CORE_TRY(confirmed.revision, r.unsigned_number(0));
  CORE_TRY(const json::Value* data, r.required(1));
  confirmed.data = *data;
  return confirmed;
}

json::Read<Patch> read_patch(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, patch_shape, notes));
  Patch patch;
  CORE_TRY(patch.id, r.text(0));
  CORE_TRY(patch.at, r.unsigned_number(1));
  CORE_TRY(patch.base_revision, r.optional_unsigned(2));
  CORE_TRY(patch.section, r.text(3));
  CORE_TRY(patch.path, r.nested<std::vector<std::string>>(4, [](const json::Value& v, const json::Annotations* n) {
    return json::texts_from_value(v, n, "path");
  }));
  CORE_TRY(const json::Value* changed, r.required(5));
  patch.value = *changed;
  CORE_TRY(patch.remove, r.flag(6));
  return patch;
}

}  // namespace

json::Read<Entry> read_entry(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, entry_shape, notes));
  Entry entry;
  CORE_TRY(entry.protocol, r.text(0));
  CORE_TRY(entry.namespace_name, r.text(1));
  CORE_TRY(entry.member, r.text(2));
  CORE_TRY(entry.confirmed, r.optional_nested<Confirmed>(3, read_confirmed));
  CORE_TRY(entry.patches, r.nested<std::vector<Patch>>(4, [](const json::Value& v, const json::Annotations* n) {
    return json::list_from_value<Patch>(v, n, read_patch, "patches");
  }));
  return entry;
}

json::Read<std::vector<Entry>> read_entries(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<Entry>(value, notes, read_entry, "entries");
}

json::Read<Disk> read_disk(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, disk_shape, notes));
  Disk disk;
  CORE_TRY(const auto version, r.unsigned_number(0, 255));
  disk.version = static_cast<std::uint8_t>(version);
  CORE_TRY(disk.entries, r.nested<std::vector<Entry>>(1, read_entries));
  return disk;
}

}  // namespace peer::member_profiles
