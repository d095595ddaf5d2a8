/*
 * Builds a player's label from a JSON record: label_parts picks the texts in the order of the
 * keys, and player_label joins them, takes out control characters and cuts the result.
 */
#include "core/song_display/part_label.hpp"

#include "core/song_display/display_text.hpp"
#include "core/song_display/source_field.hpp"

namespace core::song_display {
namespace {

std::string_view prefix_of(std::string_view key) {
  if (key == "base_tuning") return "Basis: ";
  if (key == "target_tuning") return "Naar: ";
  // Any other key adds nothing, so its text stands as written.
  return {};
}

}  // namespace

json::Value part_label_to_value(const PartLabel& label) {
  json::Value out = json::Value::object();
  out["label"] = label.label;
  out["pedal"] = label.pedal;
  return out;
}

std::vector<std::string> label_parts(const json::Value& record, std::span<const std::string_view> keys) {
  std::vector<std::string> parts;
  for (std::string_view key : keys) {
    const std::string* text = text_member(record, key);
    if (text != nullptr && !text->empty()) parts.push_back(std::string(prefix_of(key)) + *text);
  }
  return parts;
}

PartLabel player_label(const json::Value& record, std::span<const std::string_view> keys) {
  const std::string* pedal = text_member(record, "pedal");
  // The limit holds for the joined line, prefixes included, and not for each part. A missing pedal
  // goes through the same path as an empty text.
  return {without_controls(join_parts(label_parts(record, keys)), max_label_chars),
          without_controls(pedal != nullptr ? *pedal : std::string_view(), max_pedal_chars)};
}

}  // namespace core::song_display
