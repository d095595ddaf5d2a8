#pragma once
// The update GET over the program's HTTPS client: TLS checked, HTTPS only,
// no redirect followed, no content decoding (the size and the hash cover the
// bytes as sent), the body handed over piece by piece. Requests go out
// directly: `direct_only` matters once they pass the gateway's proxy.

#include "network/updates/fetch.hpp"

namespace network::updates {

[[nodiscard]] Fetch https_fetch();

}  // namespace network::updates
