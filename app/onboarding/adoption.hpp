#pragma once
// The small checks and adopting steps of the band login, the identity
// change and an approved join: the fixed member names, the access token's
// form, band code and identity comparisons, the library handover and the
// connection of the online library. Pure, except `cloud_connect` and
// `import_library`.

#include <optional>
#include <string>
#include <string_view>

#include "app/library/library_state.hpp"
#include "app/services/cloud_worker.hpp"
#include "core/json/value.hpp"
#include "core/result.hpp"
#include "core/sync/store.hpp"
#include "network/suite/profile.hpp"

namespace app::onboarding {

// The fixed name `text` is, byte for byte; none otherwise.
[[nodiscard]] std::optional<std::string> known_member_name(const core::json::Value& text);

// The token when it is the 14-byte token prefix and 64 hexadecimal digits
// of either case; none otherwise.
[[nodiscard]] std::optional<std::string> check_access_token(const core::json::Value& text);

// False only for a `peer/code` reply whose text `code` is `code`.
[[nodiscard]] bool band_code_differs(std::string_view code, const core::json::Value& reply);

// {version, revision (left out while 0), namespace, member,
// installation_id, device_id}.
[[nodiscard]] core::json::Value identity_record(const network::Profile& profile);

// The member `key` of `value` when it is a text; empty otherwise.
[[nodiscard]] std::string text_or_empty(const core::json::Value& value, std::string_view key);

// The member `key` of `value`; null when it has none.
[[nodiscard]] core::json::Value member_or_null(const core::json::Value& value, std::string_view key);

// True when `value` is an object whose `key` is the boolean `true`.
[[nodiscard]] bool is_true(const core::json::Value& value, std::string_view key);

// Merges `store` into the live library through `sync/import`; "Zezododa
// bezet" when a holder of the library lock failed, else the import's
// message.
[[nodiscard]] core::Result<void> import_library(LibraryState& library, const core::sync::Store& store);

// `cloud/connect` with `code`, then, when the earlier `cloud.json` value
// said `enabled` false, `cloud/settings` {enabled: false} so that online
// sync stays off as the user chose. The first message stops it.
[[nodiscard]] core::Result<void> cloud_connect(CloudWorker& cloud, const std::string& code,
                                               const core::json::Value& earlier);

}  // namespace app::onboarding
