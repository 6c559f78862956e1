// The sample host's commands: each file of this folder defines one command and registers it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Qo_Halyard.h"

namespace halyard::tool {

// The command line after the command's name.
class Args {
 public:
  explicit Args(std::vector<std::string> words) : words_(std::move(words)) {}
  // Takes "--name VALUE" out of the words; empty when absent.
  std::string Option(std::string_view name);
  bool HasOption(std::string_view name) const;
  // Takes "--name" out of the words.
  bool Flag(std::string_view name);
  // What is left once options and flags are taken, in order.
  const std::vector<std::string>& Positional() const { return words_; }

 private:
  std::vector<std::string> words_;
};

struct Command {
  const char* name;
  const char* usage;    // "list [--drive E:\\] [--json]"
  const char* summary;  // one line
  int (*run)(Args& args);
};

// Registers a command for main's dispatch; used through HALYARD_COMMAND.
bool Register(const Command& command);
const std::vector<Command>& Commands();

#define HALYARD_COMMAND(id, ...)      \
  static const bool id##_registered = \
      ::halyard::tool::Register(::halyard::tool::Command{__VA_ARGS__})

// Text for the exports: UTF-8 from the command line to the host's UTF-16 and back.
std::basic_string<QoChar> ToQo(std::string_view utf8);
std::string FromQo(const QoChar* text);

// Prints "halyard: <message>" to stderr and returns 1.
int Fail(const std::string& message);

// --drive E:\ (empty when not given: the library finds the device).
std::basic_string<QoChar> DriveArgument(Args& args);

}  // namespace halyard::tool
