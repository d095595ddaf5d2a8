#pragma once
// `PeerService`: what the shell needs of the band network service. The
// service owns its threads; releasing its last reference stops and joins
// them.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/following/leader_stamp.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/show/position_records.hpp"
#include "output/state/peer_gate.hpp"
#include "peer/leader_queries.hpp"

namespace app {

class PeerService {
 public:
  virtual ~PeerService() = default;

  // The peer actions ("peer/status", "peer/code", "peer/join", ...).
  [[nodiscard]] virtual core::Result<core::json::Value> network_action(std::string_view path,
                                                                       const core::json::Value& body) = 0;
  // The peer status: the "network" member of the combined status.
  [[nodiscard]] virtual core::Result<core::json::Value> status_snapshot() = 0;
  // True while this device follows a leader it heard from lately.
  [[nodiscard]] virtual core::Result<bool> device_recently_seen() = 0;
  // Exchanges the profile journal of `member` in `namespace_name` with the
  // band's member-profile journal; `snapshot` is the front end's journal,
  // none to only read. Answers the merged journal state. Runs on the
  // caller's thread.
  [[nodiscard]] virtual core::Result<core::json::Value> profile_exchange(
      std::string_view namespace_name, std::string_view member, const std::optional<core::json::Value>& snapshot) = 0;
  // The diagnostics requests between band devices, for the support command:
  // asking a device and reading the outcome (administrators only), listing
  // the requests of other devices and answering one, with a diagnosis or
  // none. Answers and messages come as the peer side gives them.
  [[nodiscard]] virtual core::Result<core::json::Value> request_diagnosis(std::string_view device,
                                                                          std::string_view member,
                                                                          bool administrator) = 0;
  [[nodiscard]] virtual core::Result<core::json::Value> remote_status(std::string_view member, bool administrator,
                                                                      std::string_view request_id) = 0;
  [[nodiscard]] virtual core::Result<core::json::Value> list_pending_requests() = 0;
  [[nodiscard]] virtual core::Result<core::json::Value> answer_diagnosis_request(
      std::string_view request_id, std::optional<core::json::Value> diagnosis) = 0;
  // The band block of an administrator's diagnosis: outdated apps and the
  // devices without a recent diagnosis.
  [[nodiscard]] virtual core::Result<core::json::Value> support_report() = 0;
  // What the output service asks of the band before it sends; it holds the
  // peer side, never the output.
  [[nodiscard]] virtual std::shared_ptr<output::PeerGate> output_gate() = 0;
  // Joins the band of `code` following `leader` (a band link the online
  // library handed over); the peer side's messages pass on.
  [[nodiscard]] virtual core::Result<void> join_band(std::string_view code, std::string_view leader) = 0;
  // Puts the band key of `code` and the leader `leader` in place of an
  // older band link (a band login delivered them); false when there was
  // nothing to replace. The peer side's refusals pass on.
  [[nodiscard]] virtual core::Result<bool> restore_band_link(std::string_view code, std::string_view leader) = 0;
  // What a LAN browser of the bridge asks as leader or follower: the
  // position it shows; whether this device still leads with `choice` (the
  // browser's id) as the choice of the `presented` stamp; the stored stamp
  // (none without one); a show position taken over under the presented
  // stamp; a band-mode change on the browser's behalf.
  [[nodiscard]] virtual core::Result<std::optional<peer::FollowedPosition>> followed_position() = 0;
  [[nodiscard]] virtual core::Result<void> ensure_still_leader(
      std::string_view choice, const std::optional<core::following::Leader>& presented) = 0;
  [[nodiscard]] virtual core::Result<std::optional<core::following::Leader>> leadership() = 0;
  [[nodiscard]] virtual core::Result<core::json::Value> show_mode(std::string_view browser,
                                                                  const core::following::Leader& presented,
                                                                  const core::show::ShowPosition& position) = 0;
  [[nodiscard]] virtual core::Result<core::json::Value> set_mode(
      std::string_view browser, std::string_view mode, const std::optional<core::following::Leader>& presented) = 0;
  // Stores the mixer app's soundcheck exchange for `member` (none: only
  // read) and answers the soundcheck view; the peer side's messages pass on.
  [[nodiscard]] virtual core::Result<core::json::Value> soundcheck_input(
      const std::optional<core::json::Value>& exchange, std::string_view member) = 0;
  // Runs `select` (a song choice) under the peer actions' lock while this
  // device still leads under `presented`: the band link needs no restore,
  // the service is awake, a band is set up with sharing and publishing on,
  // this device follows nobody, automatic following is off and the stored
  // stamp equals `presented` and names this device. Otherwise "Dit toestel
  // leidt niet meer; nummerkeuze niet uitgevoerd"; "Herstart de bandapp"
  // for a poisoned lock.
  [[nodiscard]] virtual core::Result<core::json::Value> select_song_as_leader(
      const core::following::Leader& presented, const std::function<core::Result<core::json::Value>()>& select) = 0;
  // Raises the changed flag: the next sessions bring the band up to date.
  virtual void mark_changed() = 0;
  // The app falls asleep (true) or wakes (false).
  virtual void on_sleep_change(bool asleep) = 0;
};

}  // namespace app
