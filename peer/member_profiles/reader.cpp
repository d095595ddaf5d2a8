/*
 * Reads entries and the file record by handing the JSON value to the member tables. The disk table
 * calls back into read_entries, which runs read_entry per element, so both routes share one entry
 * format.
 */
#include "peer/member_profiles/reader.hpp"

#include "peer/member_profiles/record_tables.hpp"

namespace peer::member_profiles {

namespace json = core::json;

json::Read<Entry> read_entry(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(tables::entry, value, notes);
}

json::Read<std::vector<Entry>> read_entries(const json::Value& value, const json::Annotations* notes) {
  return json::list_from_value<Entry>(value, notes, read_entry, "entries");
}

json::Read<Disk> read_disk(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(tables::disk, value, notes);
}

}  // namespace peer::member_profiles
