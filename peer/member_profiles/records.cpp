/*
 * Produces the journal's text from the member tables. write_entry is the shared step: entry_json,
 * write_journal and the disk table used by write_disk all go through it.
 */
#include "peer/member_profiles/records.hpp"

#include "core/json/object_text.hpp"
#include "peer/member_profiles/record_tables.hpp"

namespace peer::member_profiles {

namespace json = core::json;

void write_entry(std::string& out, const Entry& entry) { json::append_record_text(tables::entry, out, entry); }

std::string entry_json(const Entry& entry) {
  std::string out;
  out.reserve(128);
  write_entry(out, entry);
  return out;
}

std::string write_disk(const Disk& disk) {
  std::string out;
  json::append_record_text(tables::disk, out, disk);
  return out;
}

// The journal as held, keyed, in the file's form without a copy of its entries.
std::string write_journal(const Entries& entries) {
  std::string out;
  json::ObjectText o(out);
  // Written by hand instead of from the disk table, so names and order must match that table:
  // version, then entries.
  o.number("version", disk_version);
  json::append_array(o.member("entries"), entries,
                     [](std::string& text, const auto& item) { write_entry(text, item.second); });
  o.close();
  return out;
}

}  // namespace peer::member_profiles
