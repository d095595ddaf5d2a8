/*
 * Reads and writes the device identity through one table that serves both ways, so the member
 * names and their order are set in a single place.
 */
#include "core/records/identity.hpp"

#include "core/json/record_table.hpp"

namespace core::records {
namespace {

using json::Missing;

// `keep_default` leaves a missing member as the struct has it, so {} reads as three empty texts.
constexpr auto table = json::record_table<Identity>(
    "Identity", json::Unknown::refuse, 0, json::member("name", &Identity::name, Missing::keep_default),
    json::member("platform", &Identity::platform, Missing::keep_default),
    json::member("model", &Identity::model, Missing::keep_default));

}  // namespace

json::Read<Identity> read_identity(const json::Value& value, const json::Annotations* notes) {
  return json::read_record(table, value, notes);
}

void append_identity_text(std::string& out, const Identity& identity) {
  json::append_record_text(table, out, identity);
}

}  // namespace core::records
