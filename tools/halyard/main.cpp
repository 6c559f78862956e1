// halyard: a sample host over the library's seven exports.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "command.h"
#include "device_option.h"

namespace {

#ifdef _WIN32
constexpr const char* kDeviceOptionHelp =
    "The device commands find the device themselves, or take its drive with --drive E:\\.\n";
#else
constexpr const char* kDeviceOptionHelp =
    "The device commands take --device DIR: the folder (made by 'halyard init DIR') that\n"
    "stands for the device, mounted as the removable drive E: of the emulated Windows\n"
    "(it sets HALYARD_EMULATED_DRIVES=\"E=removable:DIR\", which can name more drives,\n"
    "separated by ';', each as LETTER=TYPE:FOLDER).\n";
#endif

void PrintUsage() {
  std::printf("usage: halyard <command> [options]\n\ncommands:\n");
  for (const auto& command : halyard::tool::Commands()) {
    std::printf("  %-44s %s\n", command.usage, command.summary);
  }
  std::printf(
      "\n%s'halyard <command> --help' describes one command. A failure prints one line\n"
      "naming the export, its result and what it means, and exits with status 1.\n"
      "'halyard --version' prints the version of the library it was built with.\n",
      kDeviceOptionHelp);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty() || words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
    PrintUsage();
    return words.empty() ? 1 : 0;
  }
  if (words[0] == "--version") {
    std::printf("halyard %s\n", QO_HALYARD_VERSION);
    return 0;
  }
  const std::string name = words[0];
  words.erase(words.begin());
  for (const auto& command : halyard::tool::Commands()) {
    if (name != command.name) continue;
    halyard::tool::Args args(std::move(words));
    if (args.Flag("--help") || args.Flag("-h")) {
      std::printf("usage: halyard %s\n  %s\n\n%s", command.usage, command.summary,
                  kDeviceOptionHelp);
      return 0;
    }
    if (!halyard::tool::ApplyDeviceOption(args)) return 1;
    return command.run(args);
  }
  return halyard::tool::Fail("unknown command '" + name + "' (see halyard --help)");
}
