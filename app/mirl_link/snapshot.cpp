/*
 * Gathers the facts a proposal depends on into one JSON value, so that comparing two of them shows
 * whether anything relevant moved. Peer and output are asked first, then the library digest is
 * taken, and the rest comes from the status handed in. The first part that fails ends the call
 * without a snapshot.
 */
#include "app/mirl_link/snapshot.hpp"

#include <array>
#include <string_view>

#include "app/mirl_link/messages.hpp"
#include "mirl/setlist/views/read_views.hpp"

namespace app::mirl_link {
namespace {

using core::json::Value;

constexpr std::array<std::string_view, 7> network_members = {"id",          "enabled",        "publish",   "follow",
                                                             "auto_follow", "following_live", "leadership"};
constexpr std::array<std::string_view, 3> output_members = {"armed", "eligible", "cue_owner_id"};

// Values are kept by position, without their names, so the order in the name lists is part of what
// gets compared. An output record with only armed true gives [true, null, null].
template <std::size_t N>
Value picked(const Value& record, const std::array<std::string_view, N>& names) {
  Value values = Value::array();
  for (const std::string_view name : names) values.push_back(mirl::setlist::member_or_null(record, name));
  return values;
}

}  // namespace

core::Result<Value> assistant_state_snapshot(LinkToolState& state, std::uint64_t epoch, const Value& status) {
  CORE_TRY(const Value network, state.peer->status_snapshot());
  CORE_TRY(const Value output, state.output->status_document());
  // Declared outside the block so that it outlives the lock, which is released before the value is
  // built.
  std::string digest;
  {
    auto library = state.library->lock();
    if (library.poisoned()) return core::fail(messages::library_busy);
    digest = (*library)->library_digest();
  }
  return Value{{"epoch", epoch},
               {"digest", digest},
               {"current", mirl::setlist::member_or_null(status, "current")},
               {"index", mirl::setlist::member_or_null(status, "current_index")},
               {"set", mirl::setlist::member_or_null(status, "active_set")},
               {"network", picked(network, network_members)},
               {"output", picked(output, output_members)}};
}

}  // namespace app::mirl_link
