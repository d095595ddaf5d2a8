#include "network/diagnostics/redact.hpp"

#include <re2/re2.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "core/text/utf8.hpp"

namespace network::diagnostics {
namespace {

constexpr std::size_t input_limit = 2048;
constexpr std::size_t output_limit = 300;
// Per pattern, for its program and its DFA caches: ample for 2048
// characters. Should a cache fill, RE2 goes on with its slower NFA, so the
// limit bounds memory, never the result.
constexpr std::int64_t max_memory = 2 << 20;

// The marker goes in as RE2's rewrite text, where a backslash would be read
// as a group reference.
static_assert(redaction_marker.find('\\') == std::string_view::npos);

// Applied in this order: an earlier pattern may take text a later one would
// have matched, and a later one sees the markers of the earlier ones.
//
// White space follows Unicode: RE2's \s knows only ASCII blanks, so each \s
// is written [\s\p{Z}] (the other Unicode white space is control characters,
// gone before matching). RE2's \b is an ASCII word boundary: a letter outside
// ASCII next to a keyword or an address counts as a boundary, so such text is
// taken as well.
constexpr std::array<std::string_view, 16> patterns{
    R"((?is)-----BEGIN [A-Z0-9 ]+-----.*?-----END [A-Z0-9 ]+-----)",
    R"((?i)\b(?:wachtwoord|password|passwd|pincode|token|api[ _-]?key|secret)[\s\p{Z}]*[:=][\s\p{Z}]*[^\s\p{Z},;]+)",
    R"((?i)\b(?:apparaatcode|device[ _-]?code|pairing[ _-]?code|koppelcode|verificatiecode)[\s\p{Z}]*[:=#]?[\s\p{Z}]*[^\s\p{Z},;]+)",
    R"((?i)\b(?:songtekst|lyrics?|couplet|refrein|songtitel)[\s\p{Z}]*[:=].*)",
    R"([0-9]{6,})",
    R"(["“][^"”]{30,}["”])",
    R"((?i)\b(?:divadi-(?:cloud|sync|peer)-1|sk-)[^\s\p{Z},;]*)",
    R"((?i)\b(?:https?://|file://)[^\s\p{Z}<>]+)",
    R"((?i)(?:[a-z]:[\\/]|/(?:Users|home|data|storage|tmp|var)/)[^<>]+)",
    R"(\b(?:[0-9]{1,3}\.){3}[0-9]{1,3}(?::[0-9]+)?\b)",
    R"((?i)\b(?:[0-9a-f]{1,4}:){2,}[0-9a-f:]+\b)",
    R"((?i)\b(?:[0-9a-f]{2}[:-]){5}[0-9a-f]{2}\b)",
    R"((?i)\b[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\b)",
    R"((?i)\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}\b)",
    R"(\+?[0-9][0-9 ()-]{8,}[0-9])",
    R"([A-Za-z0-9+/_=-]{32,})",
};

// Compiled once for the life of the process; a pattern that does not compile
// is a fault of this file, so the program stops.
const std::array<std::unique_ptr<const RE2>, patterns.size()>& compiled() {
  static const auto expressions = [] {
    RE2::Options options;
    options.set_log_errors(false);
    options.set_max_mem(max_memory);
    std::array<std::unique_ptr<const RE2>, patterns.size()> out;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      out[i] = std::make_unique<const RE2>(patterns[i], options);
      if (!out[i]->ok()) std::abort();
    }
    return out;
  }();
  return expressions;
}

std::string without_controls(std::string_view text) {
  std::string out;
  std::size_t kept = 0;
  for (std::size_t at = 0; at < text.size() && kept < input_limit;) {
    const char32_t c = core::text::utf8::next(text, at);
    if (core::text::is_control(c)) continue;
    core::text::utf8::append(out, c);
    ++kept;
  }
  return out;
}

std::string first_characters(const std::string& text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) (void)core::text::utf8::next(text, at);
  return text.substr(0, at);
}

}  // namespace

std::string redact(std::string_view text) {
  if (!core::text::utf8::is_valid(text)) return std::string(redaction_marker);
  std::string working = without_controls(text);
  for (const auto& expression : compiled()) RE2::GlobalReplace(&working, *expression, redaction_marker);
  return first_characters(working, output_limit);
}

std::vector<std::string> redact_lines(const core::json::Value& values) {
  std::vector<std::string> out;
  if (!values.is_array()) return out;
  for (const auto& value : values)
    if (const auto* text = value.get_ptr<const std::string*>()) out.push_back(redact(*text));
  return out;
}

}  // namespace network::diagnostics
