/*
 * Converts the tunnel's opening message between JSON text and Open. Parsing demands all four
 * members and refuses unknown ones, but does not judge their content: a device that is no UUID
 * still parses.
 */
#include "network/gateway/open_message.hpp"

#include <array>

#include "core/json/reader.hpp"
#include "core/json/record.hpp"
#include "core/json/value.hpp"
#include "core/text/uuid.hpp"

namespace network::gateway {
namespace {

constexpr std::array<std::string_view, 4> open_members{"version", "target", "device", "mirl"};
constexpr core::json::RecordShape open_shape{"Open", open_members, core::json::Unknown::refuse, 4};

}  // namespace

std::optional<Open> parse_open(std::string_view text) {
  // 7 * 1,048,576 = 7,340,032 bytes.
  auto document = core::json::read_document(text, std::size_t{7} << 20);
  if (!document) return std::nullopt;
  auto reader = core::json::RecordReader::open(document->value, open_shape, &document->notes);
  if (!reader) return std::nullopt;
  // The upper bound of 255 makes the cast to eight bits below lossless.
  auto version = reader->unsigned_number(0, 255);
  auto target = reader->text(1);
  auto device = reader->text(2);
  auto mirl = reader->flag(3);
  if (!version || !target || !device || !mirl) return std::nullopt;
  return Open{static_cast<std::uint8_t>(*version), std::move(*target), std::move(*device), *mirl};
}

std::string open_text(const Open& open) {
  // A UUID is rewritten in its standard spelling; other text passes through unchanged rather than
  // failing.
  const auto uuid = core::text::parse_uuid_text(open.device);
  const std::string device = uuid ? core::text::uuid_to_text(*uuid) : open.device;
  return "{\"version\":" + std::to_string(open.version) + ",\"target\":" + core::json::Value(open.target).dump() +
         ",\"device\":" + core::json::Value(device).dump() + ",\"mirl\":" + (open.mirl ? "true" : "false") + "}";
}

}  // namespace network::gateway
