#include "core/agenda/ics/content_line.hpp"

#include <algorithm>

#include "core/text/ascii.hpp"
#include "core/text/utf8.hpp"

namespace core::agenda::ics {
namespace {

bool is_name_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

// Tab is the one control character a content line may hold (RFC 5545 WSP).
// The line is UTF-8 too; most lines are ASCII, which is, so the UTF-8 reader
// sees only those with a byte beyond it.
bool is_allowed_text(std::string_view line) {
  bool ascii = true;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) return false;
    ascii = ascii && byte < 0x80;
  }
  return ascii || text::utf8::is_valid(line);
}

class LineReader {
 public:
  explicit LineReader(std::string_view line) : line_(line) {}

  std::optional<Property> property() {
    Property p;
    p.name = name();
    if (p.name.empty()) return std::nullopt;
    while (take(';')) {
      auto param = parameter();
      if (!param) return std::nullopt;
      p.params.push_back(std::move(*param));
    }
    if (!take(':')) return std::nullopt;
    if (at_ < line_.size()) p.value = line_.substr(at_);
    return p;
  }

 private:
  bool take(char c) {
    if (at_ >= line_.size() || line_[at_] != c) return false;
    ++at_;
    return true;
  }

  std::string_view name() {
    const std::size_t first = at_;
    while (at_ < line_.size() && is_name_char(line_[at_])) ++at_;
    return line_.substr(first, at_ - first);
  }

  std::optional<Parameter> parameter() {
    Parameter p{text::ascii::to_upper(name()), {}};
    if (p.name.empty() || !take('=')) return std::nullopt;
    const std::size_t first = at_;
    do {
      if (!parameter_value()) return std::nullopt;
    } while (take(','));
    p.values = line_.substr(first, at_ - first);
    return p;
  }

  // Passes a quoted string or text up to the next ";", ":" or ",".
  bool parameter_value() {
    if (take('"')) {
      while (at_ < line_.size() && line_[at_] != '"') ++at_;
      return take('"');
    }
    while (at_ < line_.size() && line_[at_] != ';' && line_[at_] != ':' && line_[at_] != ',') {
      if (line_[at_] == '"') return false;
      ++at_;
    }
    return true;
  }

  std::string_view line_;
  std::size_t at_ = 0;
};

}  // namespace

std::vector<std::string_view> unfold(std::string_view text, std::string& joined) {
  joined.clear();
  std::vector<std::string_view> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t last_joined = std::string::npos;  // where the last line starts in `joined`, if it is there
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!lines.empty() && !line.empty() && (line.front() == ' ' || line.front() == '\t')) {
      // Joined lines hold fewer bytes than the text, so this one reserve
      // keeps every view of `joined` in place.
      if (joined.capacity() < text.size()) joined.reserve(text.size());
      if (last_joined == std::string::npos) {
        last_joined = joined.size();
        joined.append(lines.back());
      }
      joined.append(line.substr(1));
      lines.back() = std::string_view(joined).substr(last_joined);
    } else {
      lines.push_back(line);
      last_joined = std::string::npos;
    }
    at = end + 1;
  }
  return lines;
}

std::optional<Property> read_content_line(std::string_view line) {
  if (!is_allowed_text(line)) return std::nullopt;
  return LineReader(line).property();
}

}  // namespace core::agenda::ics
