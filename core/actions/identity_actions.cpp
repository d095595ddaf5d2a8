/*
 * Sets the name, platform and model by which this device is known. device_action picks the handler
 * by path; rename and initialize each build a candidate from the stored identity and pass it to
 * store_identity, which checks it, saves it if it differs and answers the state. Both reach the
 * document only through that function, so its rules hold for either path.
 */
#include "core/actions/identity_actions.hpp"

#include <array>
#include <string>
#include <utility>

#include "core/actions/messages.hpp"
#include "core/actions/state_reply.hpp"
#include "core/json/record.hpp"
#include "core/records/identity_check.hpp"
#include "core/text/unicode.hpp"

namespace core::actions {
namespace {

constexpr std::array<std::string_view, 1> rename_names{"name"};
constexpr json::RecordShape rename_shape{"Rename", rename_names, json::Unknown::refuse, rename_names.size()};

json::Read<std::string> read_rename(const json::Value& body, const json::Annotations* notes) {
  CORE_TRY(const auto r, json::RecordReader::open(body, rename_shape, notes));
  return r.text(0);
}

std::string trimmed(std::string_view name) { return std::string(text::unicode::trim_white_space(name)); }

// The identity is the device's own: it is saved with the document but never
// committed to the shared store. An unchanged identity saves nothing.
live::ActionResult store_identity(live::ActionCall& call, records::Identity candidate) {
  CORE_CHECK(records::validate_identity(candidate));
  // Names arrive here trimmed, so one made only of white space is empty by now and refused.
  if (candidate.name.empty()) return fail(messages::name_this_device);
  if (candidate != call.document().identity) {
    CORE_CHECK(library::update_library(call.live.library, [&](library::Data& copy) -> Result<void> {
      // The candidate is moved away here and must not be read after the save.
      copy.identity = std::move(candidate);
      return ok();
    }));
  }
  return json::Value{{"state", state_view(call)}};
}

live::ActionResult rename(live::ActionCall& call) {
  const auto name = read_rename(call.body, call.notes);
  if (!name) return fail(messages::name_this_device);
  // Starts from the stored identity so that platform and model survive a rename.
  records::Identity candidate = call.document().identity;
  candidate.name = trimmed(*name);
  return store_identity(call, std::move(candidate));
}

// Fills only what is still empty, so that it can run at every start.
live::ActionResult initialize(live::ActionCall& call) {
  auto given = records::read_identity(call.body, call.notes);
  if (!given) return fail(messages::device_data_invalid);
  // Checks the given data as a whole, even the parts that are then ignored because a value is
  // already stored.
  CORE_CHECK(records::validate_identity(*given));
  records::Identity candidate = call.document().identity;
  // With "Stage" stored and "Tablet" given, the name stays "Stage". If both are empty,
  // store_identity refuses the result.
  if (candidate.name.empty()) candidate.name = trimmed(given->name);
  if (candidate.platform.empty()) candidate.platform = std::move(given->platform);
  if (candidate.model.empty()) candidate.model = std::move(given->model);
  return store_identity(call, std::move(candidate));
}

}  // namespace

// Paths are compared in full; any other path is answered as an unknown action.
live::ActionResult device_action(live::ActionCall& call) {
  if (call.path == "device/rename") return rename(call);
  if (call.path == "device/initialize") return initialize(call);
  return fail(messages::unknown_device_action);
}

}  // namespace core::actions
