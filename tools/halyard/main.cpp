// halyard: a sample host over the library's exports.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "console.h"
#include "device_option.h"

namespace {

using halyard::tool::PrintWrapped;

#ifdef _WIN32
constexpr const char* kDeviceOptionHelp =
    "The device commands find the device themselves, or take its drive with\n"
    "--drive E:\\.\n";
#else
constexpr const char* kDeviceOptionHelp =
    "The device commands take --device DIR: the folder (made by 'halyard init DIR')\n"
    "that stands for the device, mounted as the removable drive E: of the emulated\n"
    "Windows (it sets HALYARD_EMULATED_DRIVES=\"E=removable:DIR\", which can name more\n"
    "drives, separated by ';', each as LETTER=TYPE:FOLDER, a ';' of a folder written\n"
    "twice: ';;').\n";
#endif

constexpr const char* kCommonHelp =
    "Options every command takes: --quiet (no progress, no warnings), --help.\n"
    "'halyard <command> --help' describes one command. Progress and warnings go to\n"
    "standard error. A failure prints one line saying its cause (for a library call:\n"
    "the export, its result and what it means) and exits with status 1; a command\n"
    "line that cannot be taken exits with status 2. With --json a command prints one\n"
    "JSON document, as docs/halyard-json.md describes for each.\n"
    "'halyard --version' prints the version of the library it was built with.\n";

void PrintCommandHelp(const halyard::tool::Command& command) {
  PrintWrapped(stdout, std::string("usage: halyard ") + command.usage, 0, 4);
  PrintWrapped(stdout, command.summary, 2, 2);
  std::printf("\n%s%s", kDeviceOptionHelp, kCommonHelp);
}

void PrintUsage(std::FILE* out) {
  std::fprintf(out, "usage: halyard <command> [options]\n\ncommands:\n");
  std::fflush(out);
  for (const auto& command : halyard::tool::Commands()) {
    if (out == stdout) {
      PrintWrapped(stdout, command.usage, 2, 4);
      PrintWrapped(stdout, command.summary, 6, 6);
    } else {
      std::fprintf(out, "  %s\n", command.name);
    }
  }
  std::fprintf(out, "\n%s%s", kDeviceOptionHelp, kCommonHelp);
}

// The options every command takes besides its own.
std::vector<halyard::tool::UsageOption> CommonOptions() {
  return {{"--help", false}, {"-h", false}, {"--quiet", false}, {"--device", true}};
}

int Run(std::vector<std::string> words) {
  using namespace halyard::tool;
  if (words.empty()) {
    PrintUsage(stderr);
    return 2;
  }
  if (words[0] == "--help" || words[0] == "-h" || words[0] == "help") {
    PrintUsage(stdout);
    return 0;
  }
  if (words[0] == "--version") {
    std::printf("halyard %s\n", QO_HALYARD_VERSION);
    return 0;
  }
  const std::string name = words[0];
  words.erase(words.begin());
  for (const auto& command : Commands()) {
    if (name != command.name) continue;
    SetCurrentCommand(&command);
    auto options = OptionsOf(command.usage);
    for (auto& common : CommonOptions()) options.push_back(common);
    if (const auto problem = CheckOptions(words, options)) return UsageError(*problem);
    Args args(std::move(words));
    if (args.Flag("--help") || args.Flag("-h")) {
      PrintCommandHelp(command);
      return 0;
    }
    SetQuiet(args.Flag("--quiet"));
    if (!ApplyDeviceOption(args)) return 1;
    return command.run(args);
  }
  std::fprintf(stderr, "halyard: unknown command '%s'\n", name.c_str());
  PrintUsage(stderr);
  return 2;
}

}  // namespace

#ifdef _WIN32
// The command line as Windows holds it, in UTF-16, so that no character is lost to the ANSI code
// page; everything the host prints is UTF-8.
int wmain(int argc, wchar_t** argv) {
  halyard::tool::UseUtf8Console();
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::basic_string<QoChar> wide;
    for (const wchar_t* p = argv[i]; *p != 0; ++p) wide.push_back(static_cast<QoChar>(*p));
    words.push_back(halyard::tool::FromQo(wide.c_str()));
  }
  return Run(std::move(words));
}
#else
int main(int argc, char** argv) {
  return Run(std::vector<std::string>(argv + 1, argv + argc));
}
#endif
