#include "peer/actions/band_join.hpp"

#include "core/text/unicode.hpp"
#include "core/text/uuid.hpp"
#include "peer/library_calls.hpp"
#include "peer/live/show_leadership.hpp"
#include "peer/base/messages.hpp"
#include "peer/actions/network_actions.hpp"
#include "peer/requests.hpp"
#include "peer/settings_save.hpp"

namespace peer {
namespace {

using core::json::Value;
using core::text::unicode::to_lower;

using core::fail;

// The checked key of the trimmed code, in lower case.
core::Result<std::string> joined_key(std::string_view code) {
  const auto key = strip_band_code_prefix(code);
  if (!key) return fail(messages::band_code_invalid);
  CORE_CHECK(parse_band_key(*key));
  return to_lower(*key);
}

// The `peer/join` body of an uncoupled device; the code goes as given.
Value join_body(std::string_view code, const core::view::LibraryFacts& facts, const std::string& leader) {
  const bool leads_itself = leader == canonical_id(facts.id);
  return Value{{"code", std::string(code)},
               {"name", facts.name.empty() ? std::string(messages::my_device) : facts.name},
               {"follow", leads_itself ? Value() : Value(leader)},
               {"auto_follow", !leads_itself}};
}

// This device as the root needs a role it can stand for: a binding in the
// library, or a link from before bindings were kept.
core::Result<bool> may_record_root(PeerShared& shared, const std::string& leader) {
  CORE_TRY(const auto facts, library_facts(*shared.library, shared.inputs));
  if (leader != canonical_id(facts.id) || shared.legacy_link) return true;
  CORE_TRY(const auto binding, cue_binding(*shared.library));
  return binding.has_value();
}

enum class Pass { coupled, uncoupled };

core::Result<Pass> record_root(PeerShared& shared, std::string_view code, const std::string& leader) {
  CORE_TRY(auto held, lock_state(shared.action_lock));
  std::optional<Config> next;
  {
    CORE_TRY(auto band, lock_state(shared.band));
    const Config& live = band->settings;
    if (band->settings_damaged || live.bootstrap_blocked) return Pass::coupled;
    CORE_TRY(const auto key, joined_key(code));
    if (!live.key) return Pass::uncoupled;
    if (to_lower(*live.key) != key || live.cue_owner) return Pass::coupled;
    CORE_TRY(const bool may, may_record_root(shared, leader));
    if (!may) return Pass::coupled;
    next = copy_settings(live);
    next->cue_owner = Ownership{leader, {}, false};
  }
  if (output_stop_hook_installed(shared)) CORE_CHECK(stop_output(shared));
  CORE_TRY(auto band, lock_state(shared.band));
  CORE_CHECK(save_settings(shared, *band, std::move(*next)));
  return Pass::coupled;
}

}  // namespace

core::Result<void> join_band(PeerShared& shared, std::string_view code, std::string_view leader_text) {
  if (!core::text::is_uuid_text(leader_text)) return fail(messages::leader_invalid);
  // One spelling of the id, as the band compares every device id.
  const std::string leader = canonical_id(std::string(leader_text));
  CORE_TRY(const Pass pass, record_root(shared, code, leader));
  if (pass == Pass::coupled) return core::ok();
  CORE_TRY(const auto facts, library_facts(*shared.library, shared.inputs));
  CORE_CHECK(network_action(shared, "peer/join", join_body(code, facts, leader)));
  // The join stored the key: this pass finds the device coupled and records
  // the root, unless another operation linked it meanwhile.
  CORE_CHECK(record_root(shared, code, leader));
  return core::ok();
}

}  // namespace peer
