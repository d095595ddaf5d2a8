/*
 * Recognises LAN addresses by their first two octets.
 */
#include "core/text/lan_address.hpp"

namespace core::text {

bool is_lan_address(const Ipv4& a) {
  // The mask accepts second octets 16 to 31.
  return a[0] == 10 || (a[0] == 172 && (a[1] & 0xf0) == 16) || (a[0] == 192 && a[1] == 168) ||
         (a[0] == 169 && a[1] == 254);
}

}  // namespace core::text
