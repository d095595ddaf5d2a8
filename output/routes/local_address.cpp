#include "output/routes/local_address.hpp"

namespace output {

bool is_local_ipv4(const core::text::Ipv4& a) {
  if (a[3] == 0 || a[3] == 255) return false;
  return a[0] == 10 || a[0] == 127 || (a[0] == 172 && a[1] >= 16 && a[1] <= 31) || (a[0] == 192 && a[1] == 168) ||
         (a[0] == 169 && a[1] == 254);
}

}  // namespace output
