/*
 * Cleans one text in a fixed sequence: validity check, removal of control characters with a bound
 * on the input, sixteen substitutions, then the final cut. Each substitution works on the result
 * of the one before. Where the text cannot be examined, because it is not valid UTF-8 or the
 * engine reports an error, the marker takes the place of the whole text. The compiled patterns are
 * shared by all callers, while match data is made per call.
 */
#include "network/diagnostics/redact.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <cstdlib>
#include <memory>

#include "core/text/utf8.hpp"

namespace network::diagnostics {
namespace {

// Both limits count characters, not bytes. This one bounds the work of the patterns; the next one
// bounds what is returned.
constexpr std::size_t input_limit = 2048;
constexpr std::size_t output_limit = 300;

// Applied in this order: an earlier pattern may take text a later one would
// have matched, and a later one sees the markers of the earlier ones.
constexpr std::array<std::string_view, 16> patterns{
    R"((?is)-----BEGIN [A-Z0-9 ]+-----.*?-----END [A-Z0-9 ]+-----)",
    R"((?i)\b(?:wachtwoord|password|passwd|pincode|token|api[ _-]?key|secret)\s*[:=]\s*[^\s,;]+)",
    R"((?i)\b(?:apparaatcode|device[ _-]?code|pairing[ _-]?code|koppelcode|verificatiecode)\s*[:=#]?\s*[^\s,;]+)",
    R"((?i)\b(?:songtekst|lyrics?|couplet|refrein|songtitel)\s*[:=].*)",
    R"([0-9]{6,})",
    R"(["“][^"”]{30,}["”])",
    R"((?i)\b(?:divadi-(?:cloud|sync|peer)-1|sk-)[^\s,;]*)",
    R"((?i)\b(?:https?://|file://)[^\s<>]+)",
    R"((?i)(?:[a-z]:[\\/]|/(?:Users|home|data|storage|tmp|var)/)[^<>]+)",
    R"(\b(?:[0-9]{1,3}\.){3}[0-9]{1,3}(?::[0-9]+)?\b)",
    R"((?i)\b(?:[0-9a-f]{1,4}:){2,}[0-9a-f:]+\b)",
    R"((?i)\b(?:[0-9a-f]{2}[:-]){5}[0-9a-f]{2}\b)",
    R"((?i)\b[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\b)",
    R"((?i)\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\.[A-Z]{2,}\b)",
    R"(\+?[0-9][0-9 ()-]{8,}[0-9])",
    R"([A-Za-z0-9+/_=-]{32,})",
};

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
using Code = std::unique_ptr<pcre2_code, CodeFree>;

struct MatchFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// Compiled once for the life of the process; a pattern that does not compile
// is a fault of this file, so the program stops.
const std::array<Code, patterns.size()>& compiled() {
  // Initialisation of a local static runs once even when several threads arrive together, and
  // matching only reads the compiled patterns, so they need no lock.
  static const auto codes = [] {
    std::array<Code, patterns.size()> out;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
      int error = 0;
      PCRE2_SIZE offset = 0;
      // UTF makes the patterns match whole characters instead of bytes; UCP makes \b and \s follow
      // Unicode, so an accented letter counts as part of a word.
      out[i].reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(patterns[i].data()), patterns[i].size(),
                                 PCRE2_UTF | PCRE2_UCP, &error, &offset, nullptr));
      if (!out[i]) std::abort();
    }
    return out;
  }();
  return codes;
}

// Runs before the patterns, so a control character cannot split what they look for: 123, a control
// character and 456 become 123456, which the pattern for six or more digits matches. Dropped
// characters do not count towards the limit.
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

// Returns `text` with each match replaced, or the bare marker when the substitution fails for a
// reason other than a buffer that is too small twice.
std::string replace_all(const pcre2_code* code, const std::string& text) {
  const std::unique_ptr<pcre2_match_data, MatchFree> data(pcre2_match_data_create_from_pattern(code, nullptr));
  constexpr std::uint32_t options =
      PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_LITERAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH;
  // A guess that usually suffices, with one byte for the terminating zero the engine writes. Short
  // matches can outgrow it: ten times "1:2:3 " is 60 bytes and gets 135, but the result needs 150
  // and the zero.
  std::string out(text.size() * 2 + redaction_marker.size() + 1, '\0');
  for (int round = 0; round < 2; ++round) {
    // Goes in as the buffer's size and comes back as the result's length without the zero or, on
    // overflow, as the size needed including it. The second round therefore fits.
    PCRE2_SIZE length = out.size();
    const int rc = pcre2_substitute(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, options,
                                    data.get(), nullptr, reinterpret_cast<PCRE2_SPTR>(redaction_marker.data()),
                                    redaction_marker.size(), reinterpret_cast<PCRE2_UCHAR*>(out.data()), &length);
    if (rc >= 0) {
      out.resize(length);
      return out;
    }
    if (rc != PCRE2_ERROR_NOMEMORY) break;
    out.assign(length, '\0');
  }
  // The engine refused the text (it gave up on the match limits): nothing of
  // it may leave unchecked.
  return std::string(redaction_marker);
}

// Steps over whole characters, so the cut cannot fall inside a multi-byte sequence.
std::string first_characters(const std::string& text, std::size_t count) {
  std::size_t at = 0;
  for (std::size_t n = 0; n < count && at < text.size(); ++n) (void)core::text::utf8::next(text, at);
  return text.substr(0, at);
}

}  // namespace

std::string redact(std::string_view text) {
  if (!core::text::utf8::is_valid(text)) return std::string(redaction_marker);
  std::string working = without_controls(text);
  // Cutting to 300 comes after all patterns, so a key of 40 characters starting at character 290
  // is still matched whole. The cut can shorten a marker.
  for (const Code& code : compiled()) working = replace_all(code.get(), working);
  return first_characters(working, output_limit);
}

std::vector<std::string> redact_lines(const core::json::Value& values) {
  std::vector<std::string> out;
  if (!values.is_array()) return out;
  // A text that redacts to nothing still adds an empty entry.
  for (const auto& value : values)
    if (const auto* text = value.get_ptr<const std::string*>()) out.push_back(redact(*text));
  return out;
}

}  // namespace network::diagnostics
