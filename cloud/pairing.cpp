/*
 * Reads the online band link, hands it to the local handler, and stores online what the handler
 * offers in return. The link generation is checked before the handler runs and again before the
 * upload, so a link changed in between ends the exchange with nothing published.
 */
#include "cloud/pairing.hpp"

#include "cloud/constants.hpp"
#include "cloud/messages.hpp"
#include "cloud/records.hpp"

namespace cloud {
namespace {

using core::fail;

core::Result<std::optional<Pairing>> online_band_link(SharedState& shared, const Config& settings) {
  // Asking for one byte above the limit lets `read_response` tell a full reply from an oversized
  // one.
  auto reply = shared.round_client().send(service_request("GET", settings, "pairing"), pairing_reply_most + 1);
  if (!reply) return fail(std::string(messages::pairing_unreachable));
  // 404 means no link is stored yet, which the handler must see as none rather than as an error.
  if (reply->status == 404) return std::optional<Pairing>();
  CORE_TRY(const auto body, read_response(std::move(*reply), pairing_reply_most));
  auto envelope = read_envelope(body);
  if (!envelope) return fail(std::string(messages::band_link_invalid));
  if (*envelope) CORE_CHECK(validate_band_link(**envelope));
  return std::move(*envelope);
}

core::Result<void> publish(SharedState& shared, const Config& settings, const Pairing& link) {
  auto reply = shared.round_client().send(json_put(settings, "pairing", pairing_text(link)), pairing_reply_most + 1);
  if (!reply) return fail(std::string(messages::pairing_store_unreachable));
  if (reply->status == 409) return core::ok();
  CORE_CHECK(read_response(std::move(*reply), pairing_reply_most));
  return core::ok();
}

}  // namespace

core::Result<void> exchange_pairing(SharedState& shared, const Config& settings, std::uint64_t generation) {
  CORE_TRY(const auto handler, band_link_handler(shared));
  if (handler == nullptr || !*handler) return core::ok();
  CORE_TRY(const auto online, online_band_link(shared, settings));
  std::optional<Pairing> offered;
  {
    // The lock lives until this block ends, so it covers the handler and is released before the
    // upload.
    CORE_TRY(auto locked, lock_if_unchanged(shared, generation));
    CORE_TRY(offered, (*handler)(online));
  }
  if (!offered) return core::ok();
  CORE_CHECK(validate_band_link(*offered));
  { CORE_TRY(auto locked, lock_if_unchanged(shared, generation)); }
  return publish(shared, settings, *offered);
}

std::string pairing_warning(std::string_view message) {
  return std::string(messages::pairing_later) + std::string(message);
}

}  // namespace cloud
