// The window's actions: the menu, the tool bar with the period panel, the status panel,
// and what "Печать", "в Excel", "Справка" and "О программе" do.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include "help_window.h"
#include "main_window.h"
#include "output_actions.h"
#include "qt_text.h"
#include "session/file_log.h"

namespace kalmet::shell {

// Creates every window action, connects each one to its handler, and fills the File and Help menus
// and the tool bar. It then builds the period panel and the status bar, and adds the trace
// shortcut. Every action is parented to the window and added to it, so each action's shortcut
// works while the window is active, even when the action is in no menu.
void TMainWindow::BuildActions() {
  // Each action gets one hint that serves as both tool tip and status tip. The object name is set
  // from a Latin-1 literal, so it must stay ASCII. The window owns the action and receives it
  // through addAction.
  auto make = [this](const char* name, const QString& caption, const QString& hint, bool enabled) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    a->setEnabled(enabled);
    addAction(a);
    return a;
  };
  // Open, Print, Excel, Compare, the chart actions, Exit and Pultex are created disabled. Only
  // Help, About and the graph-page actions are created enabled.
  QAction* acOpen = make("acOpen", QStringLiteral("Открыть"), QStringLiteral("Открыть"), false);
  acOpen->setShortcut(QKeySequence::Open);
  acOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  QAction* acPrint = make("acPrint", QStringLiteral("Печать"), QStringLiteral("Печать"), false);
  acPrint->setShortcut(QKeySequence::Print);
  // The theme icon is used where the desktop theme has one; otherwise the style's detailed-view
  // icon stands in.
  acPrint->setIcon(QIcon::fromTheme(QStringLiteral("document-print"),
                                    style()->standardIcon(QStyle::SP_FileDialogDetailedView)));
  QAction* acExcel = make("acExcel", QStringLiteral("в &Excel"),
                          QStringLiteral("Копировать таблицу в Excel"), false);
  acExcel->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
  QAction* acCompare =
      make("acCompareSetups", QStringLiteral("Сравнить уставки с…"),
           QStringLiteral("Сравнить уставки открытого сеанса с уставками другого файла"), false);
  acCompare->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
  // The graph pages' picture and data.
  QAction* acSaveChart =
      make("acSaveChart", QStringLiteral("Сохранить график…"),
           QStringLiteral("Сохранить графики страницы в файл PNG, SVG или PDF"), false);
  QAction* acCopyChart = make("acCopyChart", QStringLiteral("Копировать"),
                              QStringLiteral("Копировать графики страницы как рисунок"), false);
  // The standard Copy key copies the chart picture, and it fires only while this action is
  // enabled.
  acCopyChart->setShortcut(QKeySequence::Copy);
  QAction* acChartData =
      make("acChartData", QStringLiteral("Экспорт данных графика…"),
           QStringLiteral("Записать видимые ряды графиков в файл XLSX или CSV"), false);
  QAction* acExit = make("acExit", QStringLiteral("Выход"), QStringLiteral("Выход"), false);
  acExit->setShortcut(QKeySequence::Quit);
  QAction* acHelp =
      make("acHelp", QStringLiteral("Справка"), QStringLiteral("Вызов справки"), true);
  acHelp->setShortcut(QKeySequence::HelpContents);
  acHelp->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
  // About gets an empty hint, so it shows no tool tip or status tip.
  QAction* acAbout = make("acAbout", QStringLiteral("О программе"), {}, true);
  // Pultex has only an icon and a hint. The tool bar later turns its button to icon-only.
  QAction* acPultex = make("acPultex", {}, QStringLiteral("Запуск Пультекса"), false);
  acPultex->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
  // Used by the buttons of the graph pages.
  struct GraphAction {
    const char* name;
    const char* hint;
  };
  // No variable here keeps these actions. They carry only an object name and a hint, are created
  // enabled, and get no connection in this method. acGraphRotate has an empty hint.
  for (const GraphAction& g : {GraphAction{"acGraphPageFirst", "Первая страница"},
                               {"acGraphPagePrev", "Пред. страница"},
                               {"acGraphPageNext", "След. страница"},
                               {"acGraphPageLast", "Последняя страница"},
                               {"acGraphUnzoom", "Стандарт"},
                               {"acGraphUpDown", "Выровнять по вертикали"},
                               {"acGraphLeftRight", "Задать период"},
                               {"acGraphRotate", ""},
                               {"acGraphPrev", "Пред. график"},
                               {"acGraphNext", "След. график"}}) {
    // The hints are Cyrillic UTF-8 literals, so they go through fromUtf8, unlike the ASCII names.
    make(g.name, {}, QString::fromUtf8(g.hint), true);
  }

  // Each connection uses the window as its context, so it ends when the window is destroyed.
  connect(acOpen, &QAction::triggered, this, [this] { acOpenExecute(); });
  connect(acCompare, &QAction::triggered, this, [this] { acCompareSetupsExecute(); });
  connect(acPrint, &QAction::triggered, this, [this] { acPrintExecute(); });
  connect(acExcel, &QAction::triggered, this, [this] { acExcelExecute(); });
  // The three chart actions call output_ directly, so output_ must be set before any of them can
  // be triggered.
  connect(acSaveChart, &QAction::triggered, this, [this] { output_->SaveChart(); });
  connect(acCopyChart, &QAction::triggered, this, [this] { output_->CopyChart(); });
  connect(acChartData, &QAction::triggered, this, [this] { output_->ExportChartData(); });
  // Exit goes through QWidget::close, so it passes the same close handling as the title-bar
  // button.
  connect(acExit, &QAction::triggered, this, &QWidget::close);
  connect(acHelp, &QAction::triggered, this, [this] { acHelpExecute(); });
  connect(acAbout, &QAction::triggered, this, [this] { acAboutExecute(); });
  connect(acPultex, &QAction::triggered, this, [this] { pultex_.Launch(); });

  QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
  file->addAction(acOpen);
  // The recent-files submenu is created empty here. It is kept in recentMenu_ so it can be filled
  // later.
  recentMenu_ = file->addMenu(QStringLiteral("Последние файлы"));
  file->addAction(acCompare);
  file->addAction(acPrint);
  file->addAction(acExcel);
  file->addSeparator();
  file->addAction(acSaveChart);
  file->addAction(acCopyChart);
  file->addAction(acChartData);
  file->addSeparator();
  file->addAction(acExit);
  QMenu* help = menuBar()->addMenu(QStringLiteral("Помощь"));
  help->addAction(acHelp);
  help->addAction(acAbout);

  // QMainWindow::saveState needs a tool bar object name to store and restore the bar's place.
  QToolBar* bar = addToolBar(QStringLiteral("ActionToolBar"));
  bar->setObjectName(QStringLiteral("ActionToolBar"));
  bar->setMovable(false);
  bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  bar->addAction(acOpen);
  bar->addAction(acPrint);
  bar->addAction(acExcel);
  bar->addAction(acHelp);
  bar->addSeparator();
  bar->addAction(acPultex);
  // widgetForAction returns the button created for Pultex. Only that button overrides the bar's
  // text-beside-icon style.
  if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(acPultex))) {
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  bar->addSeparator();
  // The period panel.
  fullJournalButton_ = new QToolButton(bar);
  fullJournalButton_->setText(QStringLiteral("Полный журнал"));
  fullJournalButton_->setToolTip(QStringLiteral("Сформировать полные графики и полный журнал"));
  fragmentButton_ = new QToolButton(bar);
  fragmentButton_->setText(QStringLiteral("Фрагмент журнала"));
  fragmentButton_->setToolTip(
      QStringLiteral("Сформировать фрагмент журнала по текущему фрагменту графиков"));
  // Fragment starts disabled, while Full journal starts enabled.
  fragmentButton_->setEnabled(false);
  periodLabel_ = new QLabel(bar);
  // Auto-fill paints the label's palette background behind the period text. The minimum width of
  // 130 keeps the panel from shrinking.
  periodLabel_->setAutoFillBackground(true);
  periodLabel_->setMargin(3);
  periodLabel_->setMinimumWidth(130);
  periodLabel_->setAlignment(Qt::AlignCenter);
  // A widget placed on a tool bar is shown or hidden through the QAction that addWidget returns.
  // That is why the two returned actions are kept, and not only the buttons.
  fullJournalAction_ = bar->addWidget(fullJournalButton_);
  fragmentAction_ = bar->addWidget(fragmentButton_);
  bar->addWidget(periodLabel_);
  connect(fullJournalButton_, &QToolButton::clicked, this, [this] { ShowFullJournal(); });
  connect(fragmentButton_, &QToolButton::clicked, this, [this] { ShowJournalFragment(); });

  statusPanel_ = new QLabel(this);
  statusPanel_->setObjectName(QStringLiteral("StatusPanel"));
  progress_ = new QProgressBar(this);
  // A range of 0 to 0 makes the bar an endless busy indicator. It stays hidden until an operation
  // shows it.
  progress_->setRange(0, 0);
  progress_->setMaximumWidth(200);
  progress_->setMaximumHeight(16);
  progress_->hide();
  // A stretch of 1 lets the status text take the free width. The progress bar sits as a permanent
  // widget at the right.
  statusBar()->addWidget(statusPanel_, 1);
  statusBar()->addPermanentWidget(progress_);

  // The window sees this key before its controls.
  auto* trace = new QShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Space), this);
  // WindowShortcut makes Shift+Ctrl+Space fire whichever child of the window has focus.
  trace->setContext(Qt::WindowShortcut);
  connect(trace, &QShortcut::activated, this, [this] { ToggleTrace(); });
}

void TMainWindow::acPrintExecute() {
  output_->Print();
}

void TMainWindow::acExcelExecute() {
  output_->ExportExcel();
}

QString TMainWindow::HelpFile() const {
  // The help page is looked up under the program folder, not the working folder.
  return QDir(programFolder_).filePath(QStringLiteral("Help/kalmet.html"));
}

void TMainWindow::acHelpExecute() {
  const QString file = HelpFile();
  // A missing help file gives a message with the native path and opens no window.
  if (!QFileInfo(file).isFile()) {
    ShowMessage(QStringLiteral("Файл справки не найден: ") + QDir::toNativeSeparators(file),
                QStringLiteral("Справка"));
    return;
  }
  // The program's own window: a desktop without a browser shows help too.
  if (!help_) {
    help_ = new THelpWindow(
        [this](const QString& text, const QString& caption) { ShowMessage(text, caption); }, this);
    help_->Load(file);
  }
  help_->ShowInFront();
}

QString TMainWindow::AboutText() const {
  // KALMET_VERSION must expand to a string literal, because it is pasted into QStringLiteral.
  QString text = QStringLiteral("Kalmet. Версия ") + QStringLiteral(KALMET_VERSION);
  // Where the program writes, which differs between a copied folder and an installation.
  if (const TFileLog* log = FileLog()) {
    // "\r" separates the lines of the message. The doubled "\r" leaves a blank line before the
    // folders.
    text += QStringLiteral("\r\rЖурнал работы: ") +
            QDir::toNativeSeparators(QString::fromStdString(log->Folder().string()));
  }
  // The settings line appears only when a settings path is known.
  if (!settingsPath_.isEmpty()) {
    text += QStringLiteral("\rНастройки: ") + QDir::toNativeSeparators(settingsPath_);
  }
  return text;
}

void TMainWindow::acAboutExecute() {
  ShowMessage(AboutText(), QStringLiteral("О программе"));
}

}  // namespace kalmet::shell
