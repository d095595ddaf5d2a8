#pragma once
// PEM text (RFC 7468) as the bridge reads and writes it. Reading takes the
// first block and decodes its body with the strict Base64 reader; writing
// gives 64-character lines, each ended by CR LF, the form the stored key and
// the certificate request keep. Pure; any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace browser_bridge::server {

struct PemBlock {
  std::string label;
  std::vector<std::uint8_t> der;
};

// The first block of `text`: lines before "-----BEGIN " are skipped, trailing
// white space of each body line is dropped, any label is taken. With
// `matching_end` the END line must repeat the BEGIN line's label. None when
// there is no complete block or its body is no exact Base64.
[[nodiscard]] std::optional<PemBlock> first_pem_block(std::string_view text, bool matching_end = false);

[[nodiscard]] std::string pem_text(std::string_view label, std::span<const std::uint8_t> der);

}  // namespace browser_bridge::server
