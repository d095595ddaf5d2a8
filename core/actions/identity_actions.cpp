#include "core/actions/identity_actions.hpp"

#include <array>
#include <string>
#include <utility>

#include "core/actions/state_reply.hpp"
#include "core/json/record.hpp"
#include "core/records/identity_check.hpp"
#include "core/text/unicode.hpp"

namespace core::actions {
namespace {

constexpr const char* name_missing = "Geef dit apparaat een naam";

constexpr std::array<std::string_view, 1> rename_names{"name"};
constexpr json::RecordShape rename_shape{"Rename", rename_names, json::Unknown::refuse, rename_names.size()};

json::Read<std::string> read_rename(const json::Value& body, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(body, rename_shape, notes));
  return r.text(0);
}

std::string trimmed(std::string_view name) { return std::string(unicode::trim_white_space(name)); }

// The identity is the device's own: it is saved with the document but never
// committed to the shared store. An unchanged identity saves nothing.
ActionResult store_identity(ActionCall& call, Identity candidate) {
  CORE_CHECK(device_identity::validate_identity(candidate));
  if (candidate.name.empty()) return fail(name_missing);
  if (candidate != call.document().identity) {
    CORE_CHECK(update_library(call.live.library, [&](Data& copy) -> Result<void> {
      copy.identity = std::move(candidate);
      return ok();
    }));
  }
  return json::Value{{"state", state_view(call)}};
}

ActionResult rename(ActionCall& call) {
  const auto name = read_rename(call.body, call.notes);
  if (!name) return fail(name_missing);
  Identity candidate = call.document().identity;
  candidate.name = trimmed(*name);
  return store_identity(call, std::move(candidate));
}

// Fills only what is still empty, so that it can run at every start.
ActionResult initialize(ActionCall& call) {
  auto given = read_identity(call.body, call.notes);
  if (!given) return fail("Apparaatgegevens ongeldig");
  CORE_CHECK(device_identity::validate_identity(*given));
  Identity candidate = call.document().identity;
  if (candidate.name.empty()) candidate.name = trimmed(given->name);
  if (candidate.platform.empty()) candidate.platform = std::move(given->platform);
  if (candidate.model.empty()) candidate.model = std::move(given->model);
  return store_identity(call, std::move(candidate));
}

}  // namespace

ActionResult device_action(ActionCall& call) {
  if (call.path == "device/rename") return rename(call);
  if (call.path == "device/initialize") return initialize(call);
  return fail("Onbekende apparaatactie");
}

}  // namespace core::actions
