/*
 * Parses the window's command line in passes. --help wins outright; then every option is checked
 * for being known and given only once; then --screenshot and --compare are taken out with their
 * values; then the print options go to ParsePrintCommand; and what remains is the session file.
 * CommandLineUsage builds the help text, listing the printable pages from the page table.
 */
#include "command_line.h"

#include <utility>

#include "graphs/page_table.h"

namespace kalmet::shell {
namespace {

// The pages --print takes, as the page table names them: "journal, five, ... или setups:N".
QString PrintPages() {
  QStringList names;
  for (const graphs::TPageInfo& p : graphs::Pages()) {
    // Entries without a name are not offered to --print, and the setups page gets ":N" for its
    // page number.
    if (!p.Name) continue;
    names << QString::fromLatin1(p.Name) + (p.Index == kPageSetups ? QStringLiteral(":N") : "");
  }
  // The page table must name at least one page; names journal, five, setups:N give "journal, five
  // или setups:N".
  const QString last = names.takeLast();
  return names.join(QStringLiteral(", ")) + QStringLiteral(" или ") + last;
}

// The options that take a value, each with its other spelling.
struct TValueOption {
  const char* name;
  const char* alias;
};
constexpr TValueOption kValueOptions[] = {{"--print", nullptr},
                                          {"--output", "-o"},
                                          {"--copies", nullptr},
                                          {"--screenshot", nullptr},
                                          {"--compare", nullptr}};

const TValueOption* ValueOption(const QString& arg) {
  for (const TValueOption& o : kValueOptions) {
    if (arg == QLatin1String(o.name) || (o.alias && arg == QLatin1String(o.alias))) return &o;
  }
  return nullptr;
}

bool IsOption(const QString& arg) {
  // A lone "-" does not count as an option, so it stays a candidate file name.
  return arg.size() > 1 && arg.startsWith(QLatin1Char('-'));
}

}  // namespace

bool ParseCommandLine(QStringList args, TCommandLine& line, QString* error) {
  // The line is reset so that no field from an earlier parse remains.
  line = {};
  for (const QString& a : args) {
    // --help anywhere, even after a bad option, ends parsing with success and nothing else read.
    if (a == QStringLiteral("--help") || a == QStringLiteral("-h")) {
      line.help = true;
      return true;
    }
  }
  // Unknown and repeated options first, so that neither is taken for a file name.
  QStringList seen;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args[i];
    // Non-options are passed over here; file names and values are sorted out by the later passes.
    if (!IsOption(a)) continue;
    const TValueOption* option = ValueOption(a);
    if (!option) {
      *error = QStringLiteral("неизвестный параметр %1").arg(a);
      return false;
    }
    // Repeats are compared by the main spelling, so "-o a --output b" counts as given twice.
    const QString name = QLatin1String(option->name);
    if (seen.contains(name)) {
      *error = QStringLiteral("параметр %1 указан дважды").arg(name);
      return false;
    }
    seen << name;
    // Because the next argument is skipped, a value that starts with "-" is not checked as an
    // option.
    ++i;  // its value, checked by the one who takes it
  }
  for (auto [name, value] :
       {std::pair{"--screenshot", &line.screenshots}, std::pair{"--compare", &line.compare}}) {
    // Only the first occurrence is looked up, which is enough once repeats have been rejected
    // above. The option and its value are then removed so neither is taken for the file.
    if (const qsizetype i = args.indexOf(QLatin1String(name)); i >= 0) {
      // The option given as the last argument has no value.
      if (i + 1 >= args.size()) {
        *error = QStringLiteral("у параметра %1 нет значения").arg(QLatin1String(name));
        return false;
      }
      *value = args[i + 1];
      args.remove(i, 2);
    }
  }
  // Whatever is left in args after this call is taken as the list of session files.
  if (!ParsePrintCommand(args, line.print, error)) return false;
  // For example, "a.xml b.xml" leaves two arguments, and the reason reports 2.
  if (args.size() > 1) {
    *error = QStringLiteral("ожидается один файл сеанса, а дано %1").arg(args.size());
    return false;
  }
  // With nothing left, file stays empty and no session is opened from the command line.
  if (!args.isEmpty()) line.file = args.first();
  return true;
}

QString CommandLineUsage() {
  return QStringLiteral(
             "Использование: kalmet [ФАЙЛ]\n"
             "               kalmet --print СТРАНИЦА -o ФАЙЛ.pdf|.png|.svg [--copies N] ФАЙЛ\n"
             "               kalmet --screenshot ПАПКА ФАЙЛ\n"
             "               kalmet --compare ФАЙЛ2 ФАЙЛ\n"
             "               kalmet --help\n"
             "\n"
             "  ФАЙЛ                 файл сеанса (.xml, .Z4K, .Z5K), открывается, когда окно\n"
             "                       показано\n"
             "  --print СТРАНИЦА     открыть ФАЙЛ, напечатать страницу в файл, как это делает\n"
             "                       «Печать», и выйти; СТРАНИЦА — одна из:\n"
             "                       %1\n"
             "                       (setups:N — страница уставок N, с 1)\n"
             "  -o ФАЙЛ.pdf          файл для --print (или --output ФАЙЛ.pdf); формат по\n"
             "                       расширению: .pdf для любой страницы, .png и .svg для\n"
             "                       графиков и диаграммы\n"
             "  --copies N           число копий для --print (от 1 до 999)\n"
             "  --screenshot ПАПКА   открыть ФАЙЛ, сохранить страницы окна в ПАПКА как PNG и "
             "выйти\n"
             "  --compare ФАЙЛ2      открыть ФАЙЛ и сравнить его уставки с уставками ФАЙЛ2\n"
             "                       (с --screenshot сохранить и compare_setups.png)\n"
             "  --help               эта справка\n"
             "\n"
             "Коды выхода --print: 0 файл записан; 1 файл сеанса не открыт или страница не\n"
             "напечатана (причина выведена в стандартный поток ошибок); 2 неверные аргументы.\n"
             "Команды без окна: kalmet-cli --help.\n")
      .arg(PrintPages());
}

}  // namespace kalmet::shell
