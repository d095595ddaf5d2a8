#pragma once
// The program's own mDNS responder: the services of service_responder.hpp
// and at most one browse of service_browse.hpp over one UDP socket on the
// mDNS port, joined to the group on every IPv4 interface that is up and
// takes multicast, run by a thread of its own ("divadi-mdns-r"). Once a
// second it looks at the interfaces again: a new one joins the group, and
// any change announces every service again. Each interface hears only its
// own addresses in the A records.
//
// Thread rule: the owner calls `register_service`, `unregister_service`,
// `browse` and `shutdown`; the responder's thread reads the socket, answers
// queries, announces and fills the browse channel. Destroying the responder
// shuts it down (goodbyes included) and joins its thread.

#include <memory>

#include "core/result.hpp"
#include "platform/mdns/responder.hpp"

namespace platform::mdns {

// A responder holding no service yet, already answering; its failures (no
// socket, the mDNS port held by a program that does not share it, no
// interface that takes multicast) carry the system's error text.
[[nodiscard]] core::Result<std::unique_ptr<MdnsResponder>> make_udp_responder();

}  // namespace platform::mdns
