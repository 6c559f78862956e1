#include "command.h"

#include <algorithm>
#include <cstdio>

#include "text/utf8.h"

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

std::basic_string<QoChar> ToQo(std::string_view utf8) {
  const std::u16string wide = FromUtf8(utf8);
  return {wide.begin(), wide.end()};
}

std::string FromQo(const QoChar* text) {
  if (text == nullptr) return {};
  std::u16string wide;
  for (const QoChar* p = text; *p != 0; ++p) wide.push_back(static_cast<char16_t>(*p));
  return ToUtf8(wide);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "halyard: %s\n", message.c_str());
  return 1;
}

std::basic_string<QoChar> DriveArgument(Args& args) {
  return ToQo(args.Option("--drive"));
}

}  // namespace halyard::tool
