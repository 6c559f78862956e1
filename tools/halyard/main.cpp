// halyard: a sample host over the library's seven exports.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "device_option.h"

namespace {

void PrintUsage() {
  std::printf("usage: halyard <command> [options]\n\ncommands:\n");
  for (const auto& command : halyard::tool::Commands()) {
    std::printf("  %-44s %s\n", command.usage, command.summary);
  }
  std::printf("\n'halyard <command> --help' describes one command.\n");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
    PrintUsage();
    return words.empty() ? 1 : 0;
  }
  const std::string name = words[0];
  words.erase(words.begin());
  for (const auto& command : halyard::tool::Commands()) {
    if (name != command.name) continue;
    halyard::tool::Args args(std::move(words));
    if (args.Flag("--help") || args.Flag("-h")) {
      std::printf("usage: halyard %s\n  %s\n", command.usage, command.summary);
      return 0;
    }
    if (!halyard::tool::ApplyDeviceOption(args)) return 1;
    return command.run(args);
  }
  return halyard::tool::Fail("unknown command '" + name + "' (see halyard --help)");
}
