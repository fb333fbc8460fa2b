// Subcommands of kalmet-cli register themselves here, one file each (cmd_*.cpp).
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "session/session_context.h"

namespace kalmet::cli {

// What a subcommand gets: its own arguments (positional ones in order, options by name)
// and a fresh session context set up for the program folder.
struct CommandArgs {
  std::string command;
  std::vector<std::string> positional;
  // "--name value" and "--name=value" both land here; a flag "--flag" maps to "".
  std::map<std::string, std::string> options;
  std::string programDir;

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  std::string Option(const std::string& name, const std::string& fallback = {}) const {
    auto it = options.find(name);
    return it == options.end() ? fallback : it->second;
  }
};

struct CliCommand {
  const char* name;
  // The command with its arguments, for the usage text ("journal FILE [--mode ...]").
  const char* synopsis;
  // What it does, one line.
  const char* summary;
  // How many session files it takes (0, 1 or 2; -1: one or more files or folders).
  int files = 1;
  // Options that take a value, and flags; any other option is refused.
  std::vector<std::string> valueOptions = {};
  std::vector<std::string> flagOptions = {};
  // One-letter spellings of value options: {"o", "output"} takes "-o FILE" for "--output".
  std::vector<std::pair<std::string, std::string>> shortOptions = {};
  int (*run)(SessionContext& ctx, const CommandArgs& args) = nullptr;
};

// Registers a command at static initialisation; returns true.
bool RegisterCommand(CliCommand command);
const std::vector<CliCommand>& Commands();

// Prints "kalmet-cli COMMAND: message" as one line to standard error; returns the exit
// code of wrong arguments.
int UsageError(const CommandArgs& args, const std::string& message);
// The same for an option value that is not allowed: names the option, the value and
// what is expected.
int BadValue(const CommandArgs& args, const std::string& option, const std::string& expected);

}  // namespace kalmet::cli
