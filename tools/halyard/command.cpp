#include "command.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace halyard::tool {

std::string Args::Option(std::string_view name) {
  for (std::size_t i = 0; i + 1 < words_.size(); ++i) {
    if (words_[i] == name) {
      std::string value = words_[i + 1];
      words_.erase(words_.begin() + static_cast<std::ptrdiff_t>(i),
                   words_.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      return value;
    }
  }
  return {};
}

bool Args::HasOption(std::string_view name) const {
  return std::find(words_.begin(), words_.end(), name) != words_.end();
}

bool Args::Flag(std::string_view name) {
  const auto it = std::find(words_.begin(), words_.end(), name);
  if (it == words_.end()) return false;
  words_.erase(it);
  return true;
}

std::optional<std::string> Args::Untaken() const {
  for (const std::string& word : words_) {
    if (word.size() > 2 && word.compare(0, 2, "--") == 0) return word;
  }
  return std::nullopt;
}

namespace {
std::vector<Command>& Registry() {
  static std::vector<Command> commands;
  return commands;
}
}  // namespace

bool Register(const Command& command) {
  Registry().push_back(command);
  return true;
}

const std::vector<Command>& Commands() {
  return Registry();
}

namespace {

// Appends the UTF-8 form of `code`.
void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
    return;
  }
  const int extra = code < 0x800 ? 1 : code < 0x10000 ? 2 : 3;
  static constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0};
  out.push_back(static_cast<char>(kLead[extra] | (code >> (6 * extra))));
  for (int shift = 6 * (extra - 1); shift >= 0; shift -= 6) {
    out.push_back(static_cast<char>(0x80 | ((code >> shift) & 0x3F)));
  }
}

// The code point of the UTF-8 sequence at `text[i]`, moving `i` past it; U+FFFD for a sequence
// that is malformed or cut short.
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
  if (lead >= 0x80 && extra == 0) return 0xFFFD;
  char32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0xFFFD;
    code = code << 6 | (static_cast<unsigned char>(text[i++]) & 0x3F);
  }
  return code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF) ? 0xFFFD : code;
}

}  // namespace

std::basic_string<QoChar> ToQo(std::string_view utf8) {
  std::basic_string<QoChar> wide;
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t code = NextCodePoint(utf8, i);
    if (code < 0x10000) {
      wide.push_back(static_cast<QoChar>(code));
    } else {
      wide.push_back(static_cast<QoChar>(0xD800 + ((code - 0x10000) >> 10)));
      wide.push_back(static_cast<QoChar>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    }
  }
  return wide;
}

std::string FromQo(const QoChar* text) {
  std::string out;
  if (text == nullptr) return out;
  for (const QoChar* p = text; *p != 0; ++p) {
    char32_t code = static_cast<char16_t>(*p);
    const auto low = static_cast<char16_t>(p[1]);
    if (code >= 0xD800 && code <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      ++p;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = 0xFFFD;  // an unpaired surrogate
    }
    AppendUtf8(out, code);
  }
  return out;
}

namespace {

// The value of an option in a usage text: "[--title T]", "[--drive E:\]" - a word in capitals
// (or a drive) that closes the option's brackets. "--basic FILE" is a flag and a positional.
bool IsOptionValue(std::string_view word) {
  return !word.empty() && word.front() >= 'A' && word.front() <= 'Z' && word.back() == ']';
}

bool IsOptionWord(std::string_view word) {
  // "-" alone names standard input, and "-5" is a number.
  return word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9');
}

}  // namespace

std::vector<UsageOption> OptionsOf(std::string_view usage) {
  std::vector<std::string_view> words;
  for (std::size_t at = 0; at < usage.size();) {
    const std::size_t end = std::min(usage.find(' ', at), usage.size());
    if (end > at) words.push_back(usage.substr(at, end - at));
    at = end + 1;
  }
  std::vector<UsageOption> options;
  for (std::size_t i = 0; i < words.size(); ++i) {
    std::string_view word = words[i];
    while (!word.empty() && word.front() == '[') word.remove_prefix(1);
    while (!word.empty() && (word.back() == ']' || word.back() == '|')) word.remove_suffix(1);
    if (word.size() < 3 || word.substr(0, 2) != "--") continue;
    const bool value = i + 1 < words.size() && IsOptionValue(words[i + 1]);
    options.push_back({std::string(word), value});
  }
  return options;
}

std::optional<std::string> CheckOptions(const std::vector<std::string>& words,
                                        const std::vector<UsageOption>& options) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (!IsOptionWord(words[i])) continue;
    const auto known = std::find_if(options.begin(), options.end(),
                                    [&](const UsageOption& o) { return o.name == words[i]; });
    if (known == options.end()) return "unknown option " + words[i];
    if (known->takesValue) {
      if (i + 1 == words.size()) return words[i] + " needs a value";
      ++i;
    }
  }
  return std::nullopt;
}

namespace {
const Command* currentCommand = nullptr;
bool quiet = false;
}  // namespace

void SetCurrentCommand(const Command* command) {
  currentCommand = command;
}

void SetQuiet(bool value) {
  quiet = value;
}

bool Quiet() {
  return quiet;
}

void Warn(const std::string& message) {
  if (!quiet) std::fprintf(stderr, "halyard: warning: %s\n", message.c_str());
}

void PrintWrapped(std::FILE* out, std::string_view text, std::size_t indent, std::size_t rest) {
  constexpr std::size_t kWidth = 79;
  std::size_t column = 0;
  while (!text.empty()) {
    // The next unit: a word, or a bracketed group whole with the words inside it.
    std::size_t end = 0;
    for (int depth = 0; end < text.size() && (depth > 0 || text[end] != ' '); ++end) {
      if (text[end] == '[') ++depth;
      if (text[end] == ']' && depth > 0) --depth;
    }
    const std::string_view word = text.substr(0, end);
    text.remove_prefix(end == text.size() ? end : end + 1);
    if (column > indent && column + 1 + word.size() > kWidth) {
      std::fprintf(out, "\n");
      column = 0;
      indent = rest;
    }
    if (column == 0) {
      std::fprintf(out, "%*s", static_cast<int>(indent), "");
      column = indent;
    } else {
      std::fprintf(out, " ");
      ++column;
    }
    std::fprintf(out, "%.*s", static_cast<int>(word.size()), word.data());
    column += word.size();
  }
  std::fprintf(out, "\n");
}

int UsageError(const std::string& message) {
  std::fprintf(stderr, "halyard: %s\n", message.c_str());
  if (currentCommand != nullptr) {
    PrintWrapped(stderr, std::string("usage: halyard ") + currentCommand->usage, 0, 4);
  } else {
    std::fprintf(stderr, "usage: halyard <command> [options] (see halyard --help)\n");
  }
  return 2;
}

int RefuseUntaken(const Args& args) {
  const auto word = args.Untaken();
  return word ? UsageError(*word + " does not go with the other options given") : 0;
}

std::filesystem::path LocalPath(const std::string& utf8) {
  const auto wide = ToQo(utf8);
  return std::filesystem::path(std::u16string(wide.begin(), wide.end()));
}

bool IsFile(const std::string& utf8) {
  std::error_code error;
  return std::filesystem::is_regular_file(LocalPath(utf8), error);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "halyard: %s\n", message.c_str());
  return 1;
}

std::basic_string<QoChar> DriveArgument(Args& args) {
  return ToQo(args.Option("--drive"));
}

}  // namespace halyard::tool
