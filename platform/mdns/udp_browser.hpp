#pragma once
// The program's own mDNS browser: the DNS-SD browse of service_browse.hpp
// over UDP multicast (224.0.0.251, port 5353) on every IPv4 interface that
// is up and takes multicast, run by a thread of its own ("divadi-mdns").
//
// Thread rule: `browse` and `shutdown` are called by the owner; the browser's
// thread only reads the socket and fills the channel. Destroying the browser
// shuts it down and joins its thread.

#include <memory>

#include "core/result.hpp"
#include "platform/mdns/browser.hpp"

namespace platform::mdns {

// A browser that has not started browsing: nothing is sent or bound yet.
// Its failures (no socket, no interface that takes multicast) carry the
// system's error text; callers answer their own message.
[[nodiscard]] std::unique_ptr<MdnsBrowser> make_udp_browser();

}  // namespace platform::mdns
