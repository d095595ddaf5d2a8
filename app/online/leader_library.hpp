#pragma once
// The library that the band leader last published online, for a device that
// joins the band or logs in again: the manifest's entry of the leader's
// installation names its current snapshot, which is read as a sync package
// and checked by core. Changes nothing; at most two requests, both through
// `cloud_get_json`.

#include "app/online/service_document.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/sync/store.hpp"

namespace app {

// `body`: the onboarding answer, of which only `code` (the device code: the
// cloud namespace label, then the access token) and `pairing`.`leader` are
// read.
[[nodiscard]] core::Result<core::sync::Store> load_leader_library(
    const core::json::Value& body, const DocumentClient& client = direct_document_client);

}  // namespace app
