#pragma once
// The update GET over the program's HTTPS client: TLS checked, HTTPS only,
// no redirect followed, no content decoding (the size and the hash cover the
// bytes as sent), the body handed over piece by piece; through the local
// gateway proxy when it is usable, which `direct_only` keeps off the band
// bridge.

#include "network/updates/fetch.hpp"

namespace network::updates {

[[nodiscard]] Fetch https_fetch();

}  // namespace network::updates
