#pragma once
// The RTP-MIDI sessions found on the local network while discovery runs:
// the browser, the channel it reports on, and the table of found sessions.
//
// Thread rule: the table belongs to the output state and is read and changed
// only under the output lock; the browser's own thread only fills the channel.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "core/text/ipv4.hpp"
#include "platform/mdns/browser.hpp"

namespace output::rtpmidi {

struct DiscoveredSession {
  std::string service;  // the full service name, also its key in the table
  core::text::Ipv4 host{};
  std::uint16_t port = 0;
  bool operator==(const DiscoveredSession&) const = default;
};

// Ordered by full service name, byte for byte; at most 32 entries.
using SessionTable = std::map<std::string, DiscoveredSession>;

struct SessionBrowser {
  std::unique_ptr<platform::mdns::MdnsBrowser> browser;
  std::shared_ptr<platform::mdns::EventChannel> events;
  SessionTable table;

  SessionBrowser(std::unique_ptr<platform::mdns::MdnsBrowser> b, std::shared_ptr<platform::mdns::EventChannel> e)
      : browser(std::move(b)), events(std::move(e)) {}
  SessionBrowser(SessionBrowser&&) = default;
  SessionBrowser& operator=(SessionBrowser&&) = default;
  // Ends discovery: the browser stops before the channel and table go.
  ~SessionBrowser() {
    if (browser) browser->shutdown();
  }
};

// Moves at most 256 pending events into the table without waiting; the rest
// wait for the next call. A resolution replaces its name's entry with the
// lowest local IPv4 address (none: the name leaves the table); a new name
// joins only while fewer than 32 are held. A removal drops its name; other
// events are dropped.
void absorb_discoveries(SessionBrowser& browser);

}  // namespace output::rtpmidi
