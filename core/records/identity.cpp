#include "core/records/identity.hpp"

#include <array>

#include "core/json/object_text.hpp"

namespace core::records {
namespace {

constexpr std::array<std::string_view, 3> names{"name", "platform", "model"};
constexpr json::RecordShape shape{"Identity", names};

}  // namespace

json::Read<Identity> read_identity(const json::Value& value, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(value, shape, notes));
  Identity identity;
  CORE_TRY(identity.name, r.text(0, ""));
  CORE_TRY(identity.platform, r.text(1, ""));
  CORE_TRY(identity.model, r.text(2, ""));
  return identity;
}

void append_identity_text(std::string& out, const Identity& identity) {
  json::ObjectText o(out);
  o.text("name", identity.name);
  o.text("platform", identity.platform);
  o.text("model", identity.model);
  o.close();
}

}  // namespace core::records
