#include "print_command.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <optional>

#include "graphs/page_table.h"
#include "main_window.h"
#include "output/output_file.h"
#include "output_actions.h"
#include "print_document.h"
#include "session/session_file.h"

namespace kalmet::shell {
namespace {

void Fail(const QString& text) {
  std::fprintf(stderr, "kalmet: %s\n", text.toUtf8().constData());
}

// A box's text (lines broken with CR) as one line on standard error.
void BoxLine(const QString& text) {
  QString line = text;
  line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
  Fail(line);
}

// The pages whose sheet is one picture: the graph pages and the pie.
bool IsPicturePage(const QString& name) {
  const graphs::TPageInfo* page = graphs::PageNamed(name.toStdString());
  return page && (page->Graph || page->Index == kPagePie);
}

QString PicturePageNames() {
  QStringList names;
  for (const graphs::TPageInfo& p : graphs::Pages()) {
    if (p.Name && IsPicturePage(QString::fromLatin1(p.Name))) names << QString::fromLatin1(p.Name);
  }
  return names.join(QStringLiteral(", "));
}

}  // namespace

void ReportBoxesOnStandardError(TMainWindow& window) {
  window.SetMessageBox([](const QString& text, const QString&) { BoxLine(text); });
}

bool ParsePrintCommand(QStringList& args, TPrintCommand& command, QString* error) {
  const auto take = [&](const QStringList& names, QString& value) -> bool {
    for (const QString& name : names) {
      const qsizetype i = args.indexOf(name);
      if (i < 0) continue;
      if (i + 1 >= args.size()) {
        *error = QStringLiteral("у параметра %1 нет значения").arg(name);
        return false;
      }
      value = args[i + 1];
      args.remove(i, 2);
    }
    return true;
  };
  QString copies;
  if (!take({QStringLiteral("--print")}, command.page) ||
      !take({QStringLiteral("-o"), QStringLiteral("--output")}, command.output) ||
      !take({QStringLiteral("--copies")}, copies)) {
    return false;
  }
  command.requested = !command.page.isEmpty() || !command.output.isEmpty() || !copies.isEmpty();
  if (!command.requested) return true;
  if (command.page.isEmpty()) {
    *error = QStringLiteral("не указана страница: --print СТРАНИЦА");
    return false;
  }
  if (command.output.isEmpty()) {
    *error = QStringLiteral("не указан файл PDF: -o ФАЙЛ.pdf");
    return false;
  }
  if (!copies.isEmpty()) {
    bool ok = false;
    command.copies = copies.toInt(&ok);
    if (!ok || command.copies < 1 || command.copies > 999) {
      *error = QStringLiteral("неверное число копий: \"%1\" (ожидается от 1 до 999)").arg(copies);
      return false;
    }
  }
  if (args.size() != 1) {
    *error = args.isEmpty() ? QStringLiteral("не указан файл сеанса")
                            : QStringLiteral("ожидается один файл сеанса");
    return false;
  }
  const std::string refusal =
      TOutputFile::InputRefusal(args.first().toStdString(), command.output.toStdString());
  if (!refusal.empty()) {
    *error = QString::fromStdString(refusal);
    return false;
  }
  // The format by the extension: PDF for every page, PNG and SVG for the sheets of the
  // graph pages and the pie.
  const std::optional<output::TSheetFormat> format = output::SheetFormatOf(command.output);
  if (!format) {
    *error = QStringLiteral("неверное расширение файла \"%1\" (ожидается .pdf, .png или .svg)")
                 .arg(command.output);
    return false;
  }
  if (*format != output::TSheetFormat::kPdf && !IsPicturePage(command.page)) {
    *error = QStringLiteral("страница \"%1\" печатается только в PDF (в PNG и SVG: %2)")
                 .arg(command.page, PicturePageNames());
    return false;
  }
  return true;
}

void RunPrintCommand(TMainWindow& window, const TPrintCommand& command, const QString& file) {
  // Boxes go to standard error; a failed open is a box of the error kind.
  auto failed = std::make_shared<bool>(false);
  window.SetMessageBox([failed](const QString& text, const QString& caption) {
    BoxLine(text);
    if (caption == QStringLiteral("Kalmet") || caption.startsWith(QStringLiteral("Ошибка"))) {
      *failed = true;
    }
  });
  // The window passes over a missing command-line file in silence; printing cannot.
  if (const std::string problem = SessionFileProblem(file.toStdString()); !problem.empty()) {
    Fail(QString::fromStdString(problem));
    // The event loop has not started yet: the exit waits for it.
    QTimer::singleShot(0, &window, [] { QCoreApplication::exit(1); });
    return;
  }
  window.SetCommandLineFile(file);
  QObject::connect(&window, &TMainWindow::CommandLineDone, &window, [&window, command, failed] {
    if (*failed) {
      QCoreApplication::exit(1);
      return;
    }
    const QString error =
        window.Output()->PrintPageToFile(command.page, command.output, command.copies);
    if (!error.isEmpty()) Fail(error);
    QCoreApplication::exit(error.isEmpty() ? 0 : 1);
  });
}

}  // namespace kalmet::shell
