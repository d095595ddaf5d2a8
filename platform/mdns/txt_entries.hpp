#pragma once
// TXT entries between their DNS-SD form (RFC 6763, section 6: one
// character-string "key=value" each) and the key and value a service reads.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/mdns/browser.hpp"
#include "platform/mdns/dns_message.hpp"

namespace platform::mdns {

// The entries of a TXT record in order; a string without "=" is a key alone.
[[nodiscard]] std::vector<TxtEntry> txt_entries(const TxtData& txt);

// The character-strings of the entries, in order.
[[nodiscard]] TxtData txt_data(std::span<const TxtEntry> entries);

// The value of the first entry under `key`, keys compared without regard to
// ASCII case; none when no entry has that key.
[[nodiscard]] std::optional<std::string> txt_value(std::span<const TxtEntry> entries, std::string_view key);

}  // namespace platform::mdns
