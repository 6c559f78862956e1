// The sample host's commands: each file of this folder defines one command and registers it.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Qo_Halyard.h"

namespace halyard::tool {

// The command line after the command's name.
class Args {
 public:
  explicit Args(std::vector<std::string> words) : words_(std::move(words)) {}
  // Puts a word back, as if it had been given (a command run as another's short form).
  void Add(std::string word) { words_.push_back(std::move(word)); }
  // Takes "--name VALUE" out of the words; empty when absent.
  std::string Option(std::string_view name);
  bool HasOption(std::string_view name) const;
  // Takes "--name" out of the words.
  bool Flag(std::string_view name);
  // What is left once options and flags are taken, in order.
  const std::vector<std::string>& Positional() const { return words_; }
  // The first word left that reads as an option ("--duration" of an add without --basic): one
  // the command knows but did not take in the form it was given; none when there is none.
  std::optional<std::string> Untaken() const;

 private:
  std::vector<std::string> words_;
};

struct Command {
  const char* name;
  // "list [--drive E:\\] [--json]": also the options the command accepts. An option takes a
  // value when a word in capitals (or a drive) closes its brackets: "[--title T]" does,
  // "[--json]" and the "--basic" of "--basic FILE" do not.
  const char* usage;
  const char* summary;  // one line
  int (*run)(Args& args);
};

// An option of a command, as its usage names it.
struct UsageOption {
  std::string name;  // "--title"
  bool takesValue = false;
};
std::vector<UsageOption> OptionsOf(std::string_view usage);
// Why `words` are not a command line that `options` accept (an unknown option, an option
// without its value); none when they are.
std::optional<std::string> CheckOptions(const std::vector<std::string>& words,
                                        const std::vector<UsageOption>& options);

// Registers a command for main's dispatch; used through HALYARD_COMMAND.
bool Register(const Command& command);
const std::vector<Command>& Commands();

#define HALYARD_COMMAND(id, ...)      \
  static const bool id##_registered = \
      ::halyard::tool::Register(::halyard::tool::Command{__VA_ARGS__})

// Text for the exports: UTF-8 from the command line to the host's UTF-16 and back.
std::basic_string<QoChar> ToQo(std::string_view utf8);
std::string FromQo(const QoChar* text);

// A path from the command line as this machine's file functions take it.
std::filesystem::path LocalPath(const std::string& utf8);
// True when `utf8` names a file that exists (a folder does not count).
bool IsFile(const std::string& utf8);

// Prints `text` to `out` from column `indent` (later lines from `rest`), broken between words so
// that no line passes column 79; an option's "[...]" stays on one line.
void PrintWrapped(std::FILE* out, std::string_view text, std::size_t indent, std::size_t rest);

// Prints "halyard: <message>" to stderr and returns 1.
int Fail(const std::string& message);
// A command line the command cannot take: prints "halyard: <message>" and the command's usage to
// stderr and returns 2.
int UsageError(const std::string& message);
// The usage error for an option left untaken (Args::Untaken), if any; 0 when there is none.
int RefuseUntaken(const Args& args);
// The command being run (for UsageError); set by main.
void SetCurrentCommand(const Command* command);

// --quiet: no progress and no warnings, only results and errors.
void SetQuiet(bool quiet);
bool Quiet();
// Prints "halyard: warning: <message>" to stderr unless quiet.
void Warn(const std::string& message);

// --drive E:\ (empty when not given: the library finds the device).
std::basic_string<QoChar> DriveArgument(Args& args);

}  // namespace halyard::tool
