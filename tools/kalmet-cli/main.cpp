// kalmet-cli: the viewer's engine on the command line. Each subcommand lives in its own
// cmd_*.cpp and registers itself.
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "cli_command.h"
#include "exit_codes.h"
#include "output/output_file.h"
#include "session/file_log.h"

namespace fs = std::filesystem;
using namespace kalmet;
using namespace kalmet::cli;

namespace {

// Prefixes every usage error message.
constexpr const char* kProgram = "kalmet-cli";

// Characters of a UTF-8 text (for aligning columns).
size_t Utf8Length(std::string_view text) {
  size_t n = 0;
  // Counts every byte except UTF-8 continuation bytes (10xxxxxx). For example, "ФАЙЛ" is 8 bytes
  // but 4 characters.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

void PrintUsage(std::ostream& out) {
  out << "Использование: kalmet-cli КОМАНДА [ФАЙЛ] [ПАРАМЕТРЫ] [--program-dir ПАПКА]\n"
         "              kalmet-cli --help\n"
         "\n"
         "Команды:\n";
  // Short synopses share one column for the summaries; a long one has its own line.
  constexpr size_t kColumn = 40;
  // Width is the longest synopsis that fits in the column. Longer ones are left out so they do not
  // push every summary to the right.
  size_t width = 0;
  for (const CliCommand& c : Commands()) {
    if (Utf8Length(c.synopsis) <= kColumn) width = std::max(width, Utf8Length(c.synopsis));
  }
  for (const CliCommand& c : Commands()) {
    const size_t length = Utf8Length(c.synopsis);
    out << "  " << c.synopsis;
    if (length > kColumn) {
      out << "\n      " << c.summary << "\n";
    } else {
      // Width is at least length here, so the count cannot underflow. For example, with width 30
      // and a 12-character synopsis, 20 spaces are written and every summary starts at the same
      // column.
      out << std::string(width - length + 2, ' ') << c.summary << "\n";
    }
  }
  out << "\n"
         "Параметры:\n"
         "  --program-dir ПАПКА  папка программы: словари берутся из ПАПКА/Dictionary, журнал\n"
         "                       работы пишется в ПАПКА/Logs (по умолчанию папка kalmet-cli)\n"
         "  --help               эта справка\n"
         "  Значение параметра пишется через пробел или через \"=\" (--mode=events);\n"
         "  каждый параметр указывается один раз.\n"
         "\n"
         "КЛЮЧ в --from и --to: граница фрагмента журнала; ключи записей сравниваются как\n"
         "текст без учёта регистра, обе границы входят во фрагмент.\n"
         "  протоколы 0 и 1: время записи \"гггг.мм.дд чч:мм:сс.ззз\", например\n"
         "    \"2024.03.12 10:15:00.000\"; можно дать начало ключа: --from 2024.03.12\n"
         "    (длинный ключ больше своего начала: --to 2024.03.12 не берёт записи 12.03)\n"
         "  протокол 2 и срезы журнала измерений: \"$\" и номер записи в 15 шестнадцатеричных\n"
         "    цифрах, например $00000000000002A\n"
         "  Диапазон без единой записи: вывод пуст, код выхода 0, а в стандартный поток\n"
         "  ошибок выводится, почему (например, ключ другого вида, чем у записей сеанса).\n"
         "\n"
         "Коды выхода:\n"
         "  0  выполнено; у обрезанного файла показано прочитанное, а предупреждение\n"
         "     выведено в стандартный поток ошибок\n"
         "  1  файл сеанса не открыт или программа не может начать работу (причина\n"
         "     выведена в стандартный поток ошибок одной строкой)\n"
         "  2  неверные аргументы (что не так, выведено одной строкой)\n";
}

fs::path ExecutablePath(const char* argv0) {
  std::error_code ec;
  // Uses the Linux /proc link first. If that fails, argv0 is made absolute against the current
  // directory. If both fail, the path may be empty.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) self = fs::absolute(argv0, ec);
  return self;
}

// A linear search in which the first registered command with that name wins.
const CliCommand* FindCommand(const std::string& name) {
  for (const CliCommand& c : Commands()) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsHelp(const std::string& a) {
  return a == "--help" || a == "-h";
}

// Fills args; false after a one-line message when the arguments are wrong.
bool ParseArgs(const CliCommand& c, int argc, char** argv, CommandArgs& args) {
  args.command = c.name;
  // Starts at 2 because argv[1] is the command name.
  for (int i = 2; i < argc; ++i) {
    std::string a = argv[i];
    // A short form "-x" is rewritten to "--name" according to the command's shortOptions, before
    // any other check.
    for (const auto& [letter, name] : c.shortOptions) {
      if (a == "-" + letter) a = "--" + name;
    }
    // Requiring more than two characters excludes a bare "--", which falls to the
    // unknown-parameter branch. A lone "-" is kept as a positional argument.
    if (a.size() > 2 && a.rfind("--", 0) == 0) {
      std::string name = a.substr(2), value;
      const size_t eq = name.find('=');
      const bool inlineValue = eq != std::string::npos;
      if (inlineValue) {
        value = name.substr(eq + 1);
        name = name.substr(0, eq);
      }
      // --program-dir is accepted by every command.
      const bool takesValue = name == "program-dir" || Contains(c.valueOptions, name);
      if (!takesValue && !Contains(c.flagOptions, name)) {
        // Tells an option that belongs to another command apart from one that no command knows, so
        // the message can say which.
        bool elsewhere = false;
        for (const CliCommand& other : Commands()) {
          elsewhere |= Contains(other.valueOptions, name) || Contains(other.flagOptions, name);
        }
        UsageError(args, elsewhere ? "команда не принимает параметр --" + name
                                   : "неизвестный параметр --" + name);
        return false;
      }
      if (takesValue && !inlineValue) {
        // The next option is not taken for a missing value.
        if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0) {
          UsageError(args, "у параметра --" + name + " нет значения");
          return false;
        }
        // Consumes the next argument as the value.
        value = argv[++i];
      } else if (!takesValue && inlineValue) {
        UsageError(args, "параметр --" + name + " пишется без значения");
        return false;
      }
      // Rejects an empty value, such as "--mode=" or an empty next argument.
      if (takesValue && value.empty()) {
        UsageError(args, "у параметра --" + name + " пустое значение");
        return false;
      }
      // Which of two values counts would be a guess.
      if (args.Has(name)) {
        UsageError(args, "параметр --" + name + " указан дважды");
        return false;
      }
      // Flags are stored with an empty value.
      args.options[name] = value;
    } else if (a.size() > 1 && a[0] == '-' && a != "-") {
      UsageError(args, "неизвестный параметр " + a);
      return false;
    } else {
      args.positional.push_back(a);
    }
  }
  // A negative files count means one or more paths are required.
  if (c.files < 0 && args.positional.empty()) {
    UsageError(args, "не указаны файлы или папки сеансов");
    return false;
  }
  // This cast is used only under c.files >= 0, so the negative case never reaches the comparisons.
  const size_t files = static_cast<size_t>(c.files);
  if (c.files >= 0 && args.positional.size() != files) {
    if (files == 0) {
      UsageError(args, "команда не принимает файлов, а дано: " + args.positional.front());
    } else if (args.positional.empty()) {
      UsageError(args, files == 1 ? "не указан файл сеанса" : "не указаны файлы сеансов");
    } else {
      UsageError(args, (files == 1 ? "ожидается один файл сеанса" : "ожидаются два файла сеансов") +
                           std::string(", а дано ") + std::to_string(args.positional.size()));
    }
    return false;
  }
  // Read after parsing so that every command gets the folder, whatever its own options.
  args.programDir = args.Option("program-dir");
  return true;
}

}  // namespace

namespace kalmet::cli {

// A function-local static is built on first use. That lets RegisterCommand calls from other files'
// static initializers run safely, whatever the initialization order.
std::vector<CliCommand>& MutableCommands() {
  static std::vector<CliCommand> commands;
  return commands;
}

// Returns true so a call can initialize a namespace-scope const bool.
bool RegisterCommand(CliCommand command) {
  MutableCommands().push_back(std::move(command));
  return true;
}

const std::vector<CliCommand>& Commands() {
  return MutableCommands();
}

// Returns kExitUsage so callers can return its result directly.
int UsageError(const CommandArgs& args, const std::string& message) {
  std::cerr << kProgram << (args.command.empty() ? "" : " " + args.command) << ": " << message
            << "\n";
  return kExitUsage;
}

int BadValue(const CommandArgs& args, const std::string& option, const std::string& expected) {
  return UsageError(args, "неверное значение параметра --" + option + ": \"" + args.Option(option) +
                              "\" (" + expected + ")");
}

}  // namespace kalmet::cli

int main(int argc, char** argv) {
  // Help wherever it is asked for, before anything else is checked.
  for (int i = 1; i < argc; ++i) {
    if (IsHelp(argv[i])) {
      PrintUsage(std::cout);
      return kExitOk;
    }
  }
  if (argc < 2) {
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  const CliCommand* command = FindCommand(argv[1]);
  CommandArgs args;
  // args.command is still empty, so the message carries only the program name.
  if (!command) {
    return UsageError(args, std::string("неизвестная команда \"") + argv[1] +
                                "\" (список команд: kalmet-cli --help)");
  }
  if (!ParseArgs(*command, argc, argv, args)) return kExitUsage;
  // No output is ever written over a session file the command reads.
  if (args.Has("output")) {
    for (const std::string& input : args.positional) {
      const std::string refusal = TOutputFile::InputRefusal(input, args.Option("output"));
      if (!refusal.empty()) return UsageError(args, refusal);
    }
  }
  TOutputFile::RemoveOnSignals();
  const fs::path exe = ExecutablePath(argv[0]);
  // With no --program-dir, the folder of the executable is used.
  if (args.programDir.empty()) args.programDir = exe.parent_path().string();
  // The log is named after the executable and placed inside the program folder.
  InitLog(fs::path(args.programDir) / exe.filename());

  SessionContext ctx;
  ctx.SetProgramFolder(args.programDir);
  const int rc = command->run(ctx, args);
  // The log is shut down after the command returns, whatever its result, and rc is passed through
  // unchanged.
  ShutdownLog();
  return rc;
}
