#pragma once
// The member-profile journal: one entry per band member's profile, keyed by
// (namespace, member), with the member's last confirmed profile and the
// changes made since. Its one written form is shared by the journal file, the
// frames between devices and every size limit, so equal records always give
// byte-identical text.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/value.hpp"

namespace peer::member_profiles {

// Every device of the band must write and expect the same tag.
inline constexpr std::string_view entry_protocol = "divadi-member-profile-lan-1";
static_assert(entry_protocol.size() == 27);

inline constexpr std::size_t max_identity_bytes = 160;  // namespace and member, in UTF-8 bytes
inline constexpr std::size_t max_patches = 1'000;
// 2^53 - 1: the largest integer every JSON reader of the band holds exactly.
inline constexpr std::uint64_t max_exact_integer = 9'007'199'254'740'991;
inline constexpr std::size_t max_entry_bytes = 262'144;
inline constexpr std::size_t max_entries = 32;
inline constexpr std::size_t max_journal_bytes = 2'097'152;
inline constexpr std::uint8_t disk_version = 1;
inline constexpr std::string_view journal_file_name = "peer-member-profiles.json";

struct Confirmed {
  std::uint64_t revision = 0;
  core::json::Value data;  // the profile document
  bool operator==(const Confirmed&) const = default;
};

struct Patch {
  std::string id;  // unique within its entry
  std::uint64_t at = 0;
  std::optional<std::uint64_t> base_revision;
  std::string section;
  std::vector<std::string> path;
  core::json::Value value;
  bool remove = false;
  bool operator==(const Patch&) const = default;
};

struct Entry {
  std::string protocol;
  std::string namespace_name;  // `namespace` in text
  std::string member;
  std::optional<Confirmed> confirmed;
  std::vector<Patch> patches;
  bool operator==(const Entry&) const = default;
};

struct Disk {
  std::uint8_t version = disk_version;
  std::vector<Entry> entries;
  bool operator==(const Disk&) const = default;
};

// (namespace, member), compared byte by byte, the namespace first.
using EntryKey = std::pair<std::string, std::string>;
using Entries = std::map<EntryKey, Entry>;

[[nodiscard]] inline EntryKey key_of(const Entry& entry) { return {entry.namespace_name, entry.member}; }

// The journal as the band state holds it, with the path it is saved to.
struct ProfileJournal {
  std::string path;
  Entries entries;
};

// Compact text, members in declared order, `confirmed` and `base_revision`
// written as null when absent; profile documents and patch values in the
// canonical JSON form. Every value can be written (a number that is not
// finite becomes null), so writing never fails.
void write_entry(std::string& out, const Entry& entry);
[[nodiscard]] std::string entry_json(const Entry& entry);
[[nodiscard]] std::string write_disk(const Disk& disk);
// The journal as its file record: version 1, the entries in key order.
[[nodiscard]] std::string write_journal(const Entries& entries);

}  // namespace peer::member_profiles
