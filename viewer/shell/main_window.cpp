#include "main_window.h"

#include <signal.h>

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProcess>
#include <QProgressBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "alarm_page.h"
#include "custom_graph_box.h"
#include "custom_graph_screenshots.h"
#include "diagnostic_pages.h"
#include "frame_journal.h"
#include "frame_trace.h"
#include "graph_page_controller.h"
#include "graph_page_view.h"
#include "help_window.h"
#include "journal/alarm_log.h"
#include "journal/parser_ver2.h"
#include "journal_graph_link.h"
#include "output_actions.h"
#include "pie_page.h"
#include "session/file_log.h"
#include "session/session_error.h"
#include "session/session_file.h"
#include "settings.h"
#include "setup_pages.h"

namespace kalmet::shell {
namespace {

QString Q(const std::string& s) {
  return QString::fromStdString(s);
}

std::string S(const QString& s) {
  return s.toStdString();
}

// Message box texts break lines with CR.
QString BoxText(QString text) {
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return text;
}

// How often long loops let the window repaint.
constexpr int kPumpIntervalMs = 30;

}  // namespace

TFM::TFM(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Kalmet"));
  setAcceptDrops(true);
  resize(1200, 760);
  messageBox_ = [this](const QString& text, const QString& caption) {
    const bool error = caption.startsWith(QStringLiteral("Ошибка")) || caption == "Kalmet";
    QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, caption,
                    BoxText(text), QMessageBox::Ok, this);
    box.exec();
  };
  BuildActions();
  BuildPages();
  output_ = new TOutputActions(
      *this, [this](const QString& text, const QString& caption) { ShowMessage(text, caption); });
  SetPultexPath(QStringLiteral("/opt/Norvel/Pultex/Pultex"));
}

TFM::~TFM() {
  // The views let go of the session before the engine frees it.
  ClearViews();
  if (AlarmLog().OnChanged) AlarmLog().OnChanged = nullptr;
  if (engine_.dicts.Setups) engine_.dicts.Setups->OnChanged = nullptr;
  engine_.ctx.Host = {};
  if (compareEngine_) compareEngine_->ctx.Host = {};
}

QAction* TFM::Action(const char* name) const {
  return findChild<QAction*>(QString::fromLatin1(name));
}

void TFM::BuildActions() {
  auto make = [this](const char* name, const QString& caption, const QString& hint, bool enabled) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    a->setEnabled(enabled);
    addAction(a);
    return a;
  };
  QAction* acOpen = make("acOpen", QStringLiteral("Открыть"), QStringLiteral("Открыть"), false);
  acOpen->setShortcut(QKeySequence::Open);
  acOpen->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  QAction* acPrint = make("acPrint", QStringLiteral("Печать"), QStringLiteral("Печать"), false);
  acPrint->setShortcut(QKeySequence::Print);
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
  QAction* acAbout = make("acAbout", QStringLiteral("О программе"), {}, true);
  QAction* acPultex = make("acPultex", {}, QStringLiteral("Запуск Пультекса"), false);
  acPultex->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
  // Used by the buttons of the graph pages.
  struct GraphAction {
    const char* name;
    const char* hint;
  };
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
    make(g.name, {}, QString::fromUtf8(g.hint), true);
  }

  connect(acOpen, &QAction::triggered, this, [this] { acOpenExecute(); });
  connect(acCompare, &QAction::triggered, this, [this] { acCompareSetupsExecute(); });
  connect(acPrint, &QAction::triggered, this, [this] { acPrintExecute(); });
  connect(acExcel, &QAction::triggered, this, [this] { acExcelExecute(); });
  connect(acSaveChart, &QAction::triggered, this, [this] { output_->SaveChart(); });
  connect(acCopyChart, &QAction::triggered, this, [this] { output_->CopyChart(); });
  connect(acChartData, &QAction::triggered, this, [this] { output_->ExportChartData(); });
  connect(acExit, &QAction::triggered, this, &QWidget::close);
  connect(acHelp, &QAction::triggered, this, [this] { acHelpExecute(); });
  connect(acAbout, &QAction::triggered, this, [this] { acAboutExecute(); });
  connect(acPultex, &QAction::triggered, this, [this] { acPultexExecute(); });

  QMenu* file = menuBar()->addMenu(QStringLiteral("Файл"));
  file->addAction(acOpen);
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
  if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(acPultex))) {
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  }
  bar->addSeparator();
  // The period panel.
  btJournalFull_ = new QToolButton(bar);
  btJournalFull_->setText(QStringLiteral("Полный журнал"));
  btJournalFull_->setToolTip(QStringLiteral("Сформировать полные графики и полный журнал"));
  btJournalFragment_ = new QToolButton(bar);
  btJournalFragment_->setText(QStringLiteral("Фрагмент журнала"));
  btJournalFragment_->setToolTip(
      QStringLiteral("Сформировать фрагмент журнала по текущему фрагменту графиков"));
  btJournalFragment_->setEnabled(false);
  label1_ = new QLabel(bar);
  label1_->setAutoFillBackground(true);
  label1_->setMargin(3);
  label1_->setMinimumWidth(130);
  label1_->setAlignment(Qt::AlignCenter);
  btJournalFullAction_ = bar->addWidget(btJournalFull_);
  btJournalFragmentAction_ = bar->addWidget(btJournalFragment_);
  bar->addWidget(label1_);
  connect(btJournalFull_, &QToolButton::clicked, this, [this] { btJournalFullClick(); });
  connect(btJournalFragment_, &QToolButton::clicked, this, [this] { btJournalFragmentClick(); });

  statusPanel_ = new QLabel(this);
  statusPanel_->setObjectName(QStringLiteral("StatusPanel"));
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 0);
  progress_->setMaximumWidth(200);
  progress_->setMaximumHeight(16);
  progress_->hide();
  statusBar()->addWidget(statusPanel_, 1);
  statusBar()->addPermanentWidget(progress_);

  // The window sees this key before its controls.
  auto* trace = new QShortcut(QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Space), this);
  trace->setContext(Qt::WindowShortcut);
  connect(trace, &QShortcut::activated, this, [this] { ToggleTrace(); });
}

void TFM::BuildPages() {
  pageControl_ = new QTabWidget(this);
  pageControl_->setObjectName(QStringLiteral("PageControl"));
  frameJournal_ = new TFrameJournal(engine_.ctx, pageControl_);
  frameTrace_ = new TFrameTrace(engine_.ctx, pageControl_);
  pcSetups_ = new TSetupPages(pageControl_);
  alarmPage_ = new TAlarmPage(AlarmLog(), pageControl_);
  graphs_ = new TGraphPageController(engine_, pageControl_);
  using graphs::TGraphPage;

  unpacked_ = new TDiagnosticModel({QString::fromUtf8(TParserVer2::kUnpackedColumns[0]), "Label",
                                    "DateTime", "Code", "Size", "Array of data"},
                                   6, this);
  auto* unpackedView = new QTreeView(pageControl_);
  unpackedView->setModel(unpacked_);
  unpackedView->setRootIsDecorated(false);
  unpackedView->setUniformRowHeights(true);
  unpackedView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  unpackedView->header()->resizeSection(0, 80);
  unpackedView->header()->resizeSection(1, 150);
  unpackedView->header()->resizeSection(2, 150);
  wrap_ = new TDiagnosticModel({}, 12, this);
  auto* wrapView = new QTableView(pageControl_);
  wrapView->setObjectName(QStringLiteral("StringGrid13"));
  wrapView->setModel(wrap_);
  wrapView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  wrapView->horizontalHeader()->setDefaultSectionSize(150);

  piePage_ = new TPiePage(engine_, pageControl_);

  // The setup grids with the comparison's bar above them.
  auto* setupsPage = new QWidget(pageControl_);
  auto* setupsLayout = new QVBoxLayout(setupsPage);
  setupsLayout->setContentsMargins(0, 0, 0, 0);
  setupsLayout->setSpacing(0);
  pcSetups_->setParent(setupsPage);
  compareBar_ = new TSetupCompareBar(pcSetups_, setupsPage);
  setupsLayout->addWidget(compareBar_);
  setupsLayout->addWidget(pcSetups_, 1);

  // The pages in index order, under the captions of the page table; a page shown by the
  // session or by a switch stays hidden until the start-up or an open shows it.
  QWidget* const others[kPageCount] = {frameJournal_, nullptr,      nullptr,    nullptr,
                                       piePage_,      nullptr,      setupsPage, frameTrace_,
                                       alarmPage_,    unpackedView, wrapView,   nullptr};
  for (const graphs::TPageInfo& p : graphs::Pages()) {
    QWidget* widget = p.Graph ? graphs_->View(*p.Graph) : others[p.Index];
    pageControl_->addTab(widget, QString::fromUtf8(p.Caption));
    if (p.Shown != graphs::TShowRule::Always) SetPageVisible(p.Index, false);
  }
  connect(pageControl_, &QTabWidget::currentChanged, this, [this] { PageControlChange(); });
  setCentralWidget(pageControl_);
  graphs_->Attach(
      pageControl_, statusPanel_,
      [this](const QString& text, const QString& caption) { ShowMessage(text, caption); },
      [this](const char* name) { return Action(name); });
  link_ = new TJournalGraphLink(engine_.ctx, frameJournal_, graphs_, pageControl_);
}

void TFM::SetPageVisible(int page, bool visible) {
  pageControl_->setTabVisible(page, visible);
}

void TFM::SetPultexPath(const QString& path) {
  pultexPath_ = path;
}

void TFM::ShowMessage(const QString& text, const QString& caption) {
  QApplication::restoreOverrideCursor();
  if (messageBox_) messageBox_(text, caption);
  if (loading_) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TFM::ShowNotice(const QString& text) {
  CloseNotice();
  // Non-modal: the session stays usable while the notice is open.
  auto* box =
      new QMessageBox(QMessageBox::Warning, QStringLiteral("Kalmet"), text, QMessageBox::Ok, this);
  box->setObjectName(QStringLiteral("LoadNotice"));
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::NonModal);
  box->show();
  notice_ = box;
}

void TFM::CloseNotice() {
  if (notice_) notice_->close();
  notice_ = nullptr;
}

bool TFM::Start(const QString& programFolder) {
  programFolder_ = QDir(programFolder).absolutePath();
  THost& host = engine_.ctx.Host;
  pumpTimer_.start();
  host.ProcessMessages = [this] {
    if (pumpTimer_.elapsed() < kPumpIntervalMs) return;
    // Painting goes on; input waits until the load is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    pumpTimer_.restart();
  };
  host.SetStatus = [this](const std::string& text) { statusPanel_->setText(Q(text)); };
  host.SetTitle = [this](const std::string& text) { setWindowTitle(Q(text)); };
  host.ReportToUser = [this](const std::string& text, const std::string& caption) {
    ShowMessage(Q(text), Q(caption));
  };
  // The readers free the session lists at their start: the views let go of them first.
  host.ReleaseViews = [this] {
    frameJournal_->ClearTree();
    frameTrace_->Clear();
    ClearDiagnosticPages();
  };

  // The journal library and the dictionaries; each failure has shown its box.
  if (!engine_.Start(S(programFolder_ + QLatin1Char('/')))) return false;
  started_ = true;

  LoadSettings();
  // Printing goes through QPrinter, which is always available (also to a PDF file).
  engine_.ctx.sFragmentFrom.clear();
  engine_.ctx.sFragmentTo.clear();
  frameJournal_->SetFragment({}, {});
  frameJournal_->Refill();
  ShowGraphPagesOfSession();
  pageControl_->setCurrentIndex(kPageJournal);
  SetPageVisible(kPageTrace, false);

  if (TSetupCollection* setups = engine_.dicts.Setups.get()) {
    pcSetups_->SetCollection(setups);
    setups->OnChanged = [this] { pcSetups_->Reload(); };
  }
  AlarmLog().OnChanged = [this] {
    alarmPage_->Reload();
    SetPageVisible(kPageAlarms, true);
  };

  // "Печать" and "в Excel" wait for a session (PageControlChange).
  for (const char* a : {"acOpen", "acExit"}) Action(a)->setEnabled(true);
  SetPageVisible(kPageAlarms, false);
  WriteLog(std::string("[Kalmet] Запуск программы. ") + "Версия: " + KALMET_VERSION);
  Action("acPultex")->setEnabled(QFileInfo(pultexPath_).isFile());
  PageControlChange();
  return true;
}

void TFM::LoadSettings() {
  settingsPath_ = SettingsFile(programFolder_);
  const TSettings s = shell::LoadSettings(settingsPath_);
  // Left and Top place the frame (as move() does), Width and Height the client area (as
  // resize() does): the same quantities SaveSettings writes, so nothing creeps.
  if (s.Geometry.isEmpty() || !restoreGeometry(s.Geometry)) {
    QPoint at = pos();
    if (s.Left) at.setX(*s.Left);
    if (s.Top) at.setY(*s.Top);
    QSize size = this->size();
    if (s.Width) size.setWidth(*s.Width);
    if (s.Height) size.setHeight(*s.Height);
    if (at != pos()) move(at);
    if (size != this->size()) resize(size);
  }
  if (s.WorkDir) workDir_ = *s.WorkDir;
  engine_.ctx.iDebug = s.Debug;
  recentFiles_ = s.RecentFiles;
  UpdateRecentMenu();
  ShowDebugPages(s.Debug == 1);
}

void TFM::SaveSettings() {
  if (settingsPath_.isEmpty()) return;
  // The frame's corner and the client size of the normal (not maximized) window.
  const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
  const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  const QRect placement(normal.topLeft() - frameOffset, normal.size());
  shell::SaveSettings(settingsPath_, placement, saveGeometry(), workDir_, recentFiles_);
}

void TFM::ShowDebugPages(bool show) {
  SetPageVisible(kPageUnpacked, show);
  SetPageVisible(kPageWrap, show);
}

void TFM::UpdateRecentMenu() {
  recentMenu_->clear();
  for (const QString& f : recentFiles_) {
    QAction* a = recentMenu_->addAction(QDir::toNativeSeparators(f));
    connect(a, &QAction::triggered, this, [this, f] {
      if (!loading_) OpenSession(f);
    });
  }
  recentMenu_->setEnabled(!recentFiles_.isEmpty());
}

void TFM::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (firstPaintDone_) return;
  firstPaintDone_ = true;
  // Once the window is on screen, the file named on the command line.
  QTimer::singleShot(0, this, [this] {
    // A missing file is passed over in silence; anything else that is there gets the
    // open's own check and message (a folder, a file that cannot be read).
    if (started_ && !engine_.ctx.bXmlActive && !commandLineFile_.isEmpty() &&
        QFileInfo::exists(commandLineFile_)) {
      OpenSession(commandLineFile_);
    }
    emit CommandLineDone();
  });
}

void TFM::closeEvent(QCloseEvent* event) {
  // An output under way stops first, leaving its file as it was; the window closes after.
  if (output_ && output_->StopForClose()) {
    event->ignore();
    return;
  }
  if (loading_) {
    // Closing in the middle of a load would free what the readers work on.
    closeAfterLoading_ = true;
    event->ignore();
    return;
  }
  if (started_) {
    pultexProcess_ = 0;  // the communication program keeps running
    SaveSettings();
    ClearViews();
    AlarmLog().Close();
  }
  QMainWindow::closeEvent(event);
}

void TFM::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (!loading_ && started_ && mime->hasUrls() && mime->urls().size() == 1 &&
      mime->urls()[0].isLocalFile() &&
      KindOfFile(S(mime->urls()[0].toLocalFile())) != TSessionKind::kUnknown) {
    event->acceptProposedAction();
  }
}

void TFM::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty()) return;
  event->acceptProposedAction();
  const QString file = urls[0].toLocalFile();
  // Not inside the drop: the source of the drag waits for it.
  QTimer::singleShot(0, this, [this, file] {
    if (!loading_) OpenSession(file);
  });
}

void TFM::ClearViews() {
  graphs_->Clear();
  frameJournal_->ClearTree();
  piePage_->Clear();
  frameTrace_->Clear();
  ClearDiagnosticPages();
}

void TFM::ClearDiagnosticPages() {
  unpacked_->Clear();
  wrap_->Clear();
}

void TFM::FillDiagnosticPages() {
  TParserVer2& p = engine_.ParserVer2();
  unpacked_->Fill(p.UnpackedCount(), [&p](int i) {
    return i < p.UnpackedCount() ? p.UnpackedRow(i) : std::array<std::string, 6>{};
  });
  wrap_->Fill(p.WrapCount(), [&p](int i) {
    return i < p.WrapCount() ? p.WrapRow(i) : std::array<std::string, 6>{};
  });
}

void TFM::OpenSession(const QString& fileName) {
  if (loading_ || !started_) return;
  SessionContext& ctx = engine_.ctx;
  WriteLog("Открытие файла " + S(fileName));
  workDir_ = QFileInfo(fileName).absolutePath();
  CloseNotice();
  ClearViews();
  // Nothing of the previous session stays on screen, whatever this load does; a
  // comparison of its setups ends with it.
  pcSetups_->ClearComparison();
  if (engine_.dicts.Setups) engine_.dicts.Setups->ClearValues();
  setWindowTitle(QStringLiteral("Kalmet"));

  loading_ = true;
  pageControl_->setEnabled(false);
  Action("acOpen")->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  progress_->show();
  ctx.sFragmentFrom.clear();
  ctx.sFragmentTo.clear();
  frameJournal_->SetFragment(ctx.sFragmentFrom, ctx.sFragmentTo);
  SetPageVisible(kPageAlarms, false);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  int exitCode = 0;
  QString failure;
  bool opened = false;
  // The engine runs the open's steps; the window shows each step's result.
  TOpenViews views;
  views.Journal = [this, &ctx] {
    frameJournal_->Refill();
    SetPeriodLabel(QStringLiteral("Полный журнал"), QColor(192, 192, 192));
    ctx.Host.Pump();
    frameTrace_->Fill();
    if (ctx.iDebug == 1) FillDiagnosticPages();
  };
  views.Pie = [this] { piePage_->Fill(); };
  views.Graphs = [this] {
    ShowGraphPagesOfSession();
    // The graph pages fill right after the open, which never waits on them.
    graphs_->AfterOpen();
  };
  views.Setups = [this] {
    pcSetups_->Reload();
    PageControlChange();
  };
  try {
    opened = engine_.Open(S(fileName), views);
  } catch (const TFatalError&) {
    // The library's message has been shown; the program cannot go on.
    exitCode = 1;
  } catch (const TSessionError& e) {
    // The text names the file and the cause; the reader has logged it.
    failure = Q(e.what());
  } catch (const std::bad_alloc&) {
    failure = Q(OpenFailureText(S(fileName), "Недостаточно памяти"));
    WriteLog("[TFM.OpenSession] " + S(failure));
  } catch (const std::exception& e) {
    failure = Q(OpenFailureText(S(fileName), std::string("Внутренняя ошибка: ") + e.what()));
    WriteLog("[TFM.OpenSession] " + S(failure));
  }

  // Whatever happened above.
  statusPanel_->clear();
  progress_->hide();
  QApplication::restoreOverrideCursor();
  pageControl_->setEnabled(true);
  Action("acOpen")->setEnabled(true);
  loading_ = false;
  // The actions of the page shown, now that the open is over (a failed one: none).
  PageControlChange();
  // Only a file that opened is worth offering again.
  const QString absolute = QFileInfo(fileName).absoluteFilePath();
  if (opened && failure.isEmpty() && exitCode == 0) {
    recentFiles_ = AddRecentFile(recentFiles_, absolute);
    UpdateRecentMenu();
  } else if (!QFileInfo(absolute).isFile() && recentFiles_.removeAll(absolute) > 0) {
    // A recent file that was deleted or moved is not offered again.
    UpdateRecentMenu();
  }
  if (!failure.isEmpty()) {
    ClearFailedSession();
    ShowMessage(failure, QStringLiteral("Kalmet"));
  } else if (exitCode == 0 && !ctx.Load.Warnings.empty()) {
    // A file cut short: shown as far as it was read, and the user is told so.
    QStringList warnings;
    for (const std::string& w : ctx.Load.Warnings) warnings << Q(w);
    statusPanel_->setText(warnings.join(QLatin1Char(' ')));
    ShowNotice(warnings.join(QLatin1Char('\n')));
  }
  FormChangeFocus();
  // The graph pages fill once the open is over.
  if (exitCode == 0) graphs_->StartFills();
  if (exitCode != 0) {
    emit ProgramEnd(exitCode);
  } else if (closeAfterLoading_) {
    QTimer::singleShot(0, this, &QWidget::close);
  }
}

void TFM::ClearFailedSession() {
  ClearViews();
  engine_.ctx.CloseSession();
  if (engine_.dicts.Setups) engine_.dicts.Setups->ClearValues();
  pcSetups_->Reload();
  AlarmLog().Close();
  alarmPage_->Reload();
  SetPageVisible(kPageAlarms, false);
  setWindowTitle(QStringLiteral("Kalmet"));
  SetPeriodLabel({}, palette().color(QPalette::Window));
  ShowGraphPagesOfSession();
  PageControlChange();
}

void TFM::ShowGraphPagesOfSession() {
  const SessionContext& ctx = engine_.ctx;
  for (const graphs::TPageInfo& p : graphs::Pages()) {
    if (p.Graph) SetPageVisible(p.Index, graphs::PageShown(ctx, p.Index));
  }
  // The measurement chart of a later controller's ".Z5K" has no periods.
  const bool periods = graphs::SessionGraphPage(ctx).has_value();
  btJournalFullAction_->setVisible(periods);
  btJournalFragmentAction_->setVisible(periods);
}

bool TFM::PeriodButtonsShown() const {
  return btJournalFullAction_->isVisible() && btJournalFragmentAction_->isVisible();
}

void TFM::ActivateGraphPage(int page) {
  pageControl_->setCurrentIndex(page);
}

void TFM::FormChangeFocus() {
  activateWindow();
  if (pageControl_->currentIndex() == kPageJournal) frameJournal_->Tree()->setFocus();
}

void TFM::PageControlChange() {
  // Nothing to print, export, page or refill until a session is open (also after a failed
  // open); then the page decides.
  const bool session = engine_.SessionOpen() && !loading_;
  for (const char* a : {"acGraphPageFirst", "acGraphPagePrev", "acGraphPageNext", "acGraphPageLast",
                        "acGraphUnzoom", "acGraphUpDown", "acGraphLeftRight"}) {
    Action(a)->setEnabled(session);
  }
  Action("acCompareSetups")->setEnabled(session);
  const int index = pageControl_->currentIndex();
  if (index < 0 || index >= kPageCount) return;
  const graphs::TPageInfo& page = graphs::PageInfo(static_cast<TPage>(index));
  // Ctrl+C copies a graph page only on a graph page: elsewhere it stays the view's own.
  for (const char* a : {"acSaveChart", "acCopyChart", "acChartData"}) {
    Action(a)->setEnabled(page.Graph.has_value() && session);
  }
  if (!page.Actions) return;
  if (index == kPageSetups || index == kPageAlarms) pcSetups_->pcSetupsChange();
  const graphs::TPageActions& r = *page.Actions;
  Action("acOpen")->setEnabled(r.Open && !loading_);
  Action("acPrint")->setEnabled(r.Print && session);
  Action("acExcel")->setEnabled(r.Excel && session);
  btJournalFull_->setEnabled(r.Full && session);
  btJournalFragment_->setEnabled(r.Fragment && session);
  if (index == kPageJournal && frameJournal_->Model().Rows().Count() > 0) {
    frameJournal_->Tree()->setFocus();
  }
  if (index == kPageTrace && frameTrace_->RowCount() > 0) {
    frameTrace_->Tree()->setFocus();
  }
  // A graph page takes the keys as soon as it is shown.
  if (page.Graph && session) graphs_->View(*page.Graph)->setFocus();
}

void TFM::ToggleTrace() {
  const bool show = !pageControl_->isTabVisible(kPageTrace);
  SetPageVisible(kPageTrace, show);
  if (show) {
    pageControl_->setCurrentIndex(kPageTrace);
    PageControlChange();
  }
}

void TFM::SetPeriodLabel(const QString& text, const QColor& colour) {
  label1_->setText(text);
  QPalette p = label1_->palette();
  p.setColor(QPalette::Window, colour);
  label1_->setPalette(p);
}

void TFM::acOpenExecute() {
  if (loading_) return;
  // Qt separates the masks of a filter by blanks.
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть"), workDir_,
                                                    QStringLiteral("Зачитки (*.xml *.Z4K *.Z5K)"));
  if (!file.isEmpty()) OpenSession(file);
}

void TFM::acCompareSetupsExecute() {
  if (loading_ || !engine_.SessionOpen()) return;
  const QString file =
      QFileDialog::getOpenFileName(this, QStringLiteral("Сравнить уставки с…"), workDir_,
                                   QStringLiteral("Зачитки (*.xml *.Z4K *.Z5K)"));
  if (!file.isEmpty()) CompareSetups(file);
}

bool TFM::CompareSetups(const QString& fileName) {
  if (loading_ || !started_ || !engine_.SessionOpen()) return false;
  const QString caption = QStringLiteral("Сравнить уставки");
  WriteLog("Сравнение уставок с файлом " + S(fileName));
  if (!compareEngine_) {
    auto engine = std::make_unique<TEngine>();
    // The open session keeps its alarm journal, its title and its views.
    engine->ctx.bAlarmLog = false;
    THost& host = engine->ctx.Host;
    host.ProcessMessages = engine_.ctx.Host.ProcessMessages;
    host.SetStatus = engine_.ctx.Host.SetStatus;
    host.ReportToUser = engine_.ctx.Host.ReportToUser;
    // Its failures have been shown.
    if (!engine->Start(S(programFolder_ + QLatin1Char('/')))) return false;
    compareEngine_ = std::move(engine);
  }
  TEngine& other = *compareEngine_;
  other.ctx.iDebug = 0;

  loading_ = true;
  pageControl_->setEnabled(false);
  Action("acOpen")->setEnabled(false);
  PageControlChange();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  progress_->show();
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

  QString failure;
  bool fatal = false;
  TSetupGrids grids;
  QStringList warnings;
  try {
    if (other.dicts.Setups) other.dicts.Setups->ClearValues();
    if (other.Open(S(fileName)) && other.dicts.Setups) {
      grids = CopySetupGrids(*other.dicts.Setups);
      for (const std::string& w : other.ctx.Load.Warnings) warnings << Q(w);
    } else {
      failure = Q(OpenFailureText(S(fileName), "Файл не прочитан"));
    }
  } catch (const TFatalError&) {
    // A library is missing: its message has been shown, and the open session goes on.
    fatal = true;
  } catch (const TSessionError& e) {
    failure = Q(e.what());
  } catch (const std::bad_alloc&) {
    failure = Q(OpenFailureText(S(fileName), "Недостаточно памяти"));
  } catch (const std::exception& e) {
    failure = Q(OpenFailureText(S(fileName), std::string("Внутренняя ошибка: ") + e.what()));
  }
  // Only the copied setups are kept.
  other.ctx.CloseSession();

  statusPanel_->clear();
  progress_->hide();
  QApplication::restoreOverrideCursor();
  pageControl_->setEnabled(true);
  Action("acOpen")->setEnabled(true);
  loading_ = false;
  PageControlChange();
  if (fatal) return false;
  if (!failure.isEmpty()) {
    WriteLog("[TFM.CompareSetups] " + S(failure));
    ShowMessage(failure, caption);
    return false;
  }
  pcSetups_->SetComparison(TSetupComparison(CopySetupGrids(*engine_.dicts.Setups), grids),
                           QFileInfo(Q(engine_.sessionFile)).absoluteFilePath(),
                           QFileInfo(fileName).absoluteFilePath());
  pageControl_->setCurrentIndex(kPageSetups);
  PageControlChange();
  // A file cut short is compared as far as it was read.
  if (!warnings.isEmpty()) statusPanel_->setText(warnings.join(QLatin1Char(' ')));
  return true;
}

void TFM::acPrintExecute() {
  output_->Print();
}

void TFM::acExcelExecute() {
  output_->ExportExcel();
}

QString TFM::HelpFile() const {
  return QDir(programFolder_).filePath(QStringLiteral("Help/kalmet.html"));
}

void TFM::acHelpExecute() {
  const QString file = HelpFile();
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

QString TFM::AboutText() const {
  QString text = QStringLiteral("Kalmet. Версия ") + QStringLiteral(KALMET_VERSION);
  // Where the program writes, which differs between a copied folder and an installation.
  if (const TFileLog* log = FileLog()) {
    text += QStringLiteral("\r\rЖурнал работы: ") +
            QDir::toNativeSeparators(QString::fromStdString(log->Folder().string()));
  }
  if (!settingsPath_.isEmpty()) {
    text += QStringLiteral("\rНастройки: ") + QDir::toNativeSeparators(settingsPath_);
  }
  return text;
}

void TFM::acAboutExecute() {
  ShowMessage(AboutText(), QStringLiteral("О программе"));
}

void TFM::acPultexExecute() {
  if (pultexProcess_ != 0) {
    // Signal 0 only asks whether the process still exists.
    if (::kill(static_cast<pid_t>(pultexProcess_), 0) == 0) {
      WriteLog("Execute Pultex : Попытка повторного запуска");
      return;
    }
    pultexProcess_ = 0;
    WriteLog("Execute Pultex : Завершение процесса");
  }
  QProcess process;
  process.setProgram(pultexPath_);
  qint64 pid = 0;
  if (process.startDetached(&pid)) {
    pultexProcess_ = pid;
    WriteLog("[Execute Pultex] Запуск процесса");
  } else {
    WriteLog("[Execute Pultex] CreateProcess() - " + S(process.errorString()));
  }
}

void TFM::btJournalFullClick() {
  SessionContext& ctx = engine_.ctx;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ctx.sFragmentFrom.clear();
  ctx.sFragmentTo.clear();
  frameJournal_->SetFragment(ctx.sFragmentFrom, ctx.sFragmentTo);
  frameJournal_->Refill();
  if (pageControl_->currentIndex() == kPageJournal) frameJournal_->Tree()->setFocus();
  graphs_->RefillForPeriod();
  SetPeriodLabel(QStringLiteral("Полный журнал"), QColor(192, 192, 192));
  QApplication::restoreOverrideCursor();
}

void TFM::btJournalFragmentClick() {
  // The fragment is the span of the visible graph window; with no graph chart shown there
  // is none, and nothing changes.
  SessionContext& ctx = engine_.ctx;
  const auto keys = graphs_->FragmentKeys();
  if (!keys) return;
  ctx.sFragmentFrom = keys->first;
  ctx.sFragmentTo = keys->second;
  WriteLog(ctx.sFragmentFrom + " / " + ctx.sFragmentTo);
  if (QString::fromStdString(ctx.sFragmentFrom)
          .compare(QString::fromStdString(ctx.sFragmentTo), Qt::CaseInsensitive) > 0) {
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  frameJournal_->SetFragment(ctx.sFragmentFrom, ctx.sFragmentTo);
  frameJournal_->Refill();
  if (pageControl_->currentIndex() == kPageJournal) frameJournal_->Tree()->setFocus();
  graphs_->RefillForPeriod();
  SetPeriodLabel(QStringLiteral("Фрагмент журнала"), QColor(0, 255, 0));
  QApplication::restoreOverrideCursor();
}

bool TFM::SaveScreenshots(const QString& folder) {
  // The pages point into the session while it is being read.
  if (loading_) return false;
  QDir().mkpath(folder);
  auto shot = [&](const QString& name) {
    QCoreApplication::processEvents();
    grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
  };
  pageControl_->setCurrentIndex(kPageJournal);
  frameJournal_->SetMode(TJournalMode::kAll);
  shot(QStringLiteral("journal_all"));
  // The search filtering the rows.
  frameJournal_->SearchField()->setText(QStringLiteral("пуск"));
  frameJournal_->RunSearch();
  shot(QStringLiteral("journal_search"));
  frameJournal_->SearchField()->clear();
  frameJournal_->RunSearch();
  frameJournal_->SetMode(TJournalMode::kEvents);
  shot(QStringLiteral("journal_events"));
  frameJournal_->SetMode(TJournalMode::kStops);
  shot(QStringLiteral("journal_stops"));
  frameJournal_->SetMode(TJournalMode::kAll);
  SavePieScreenshots(*piePage_, [&](const QString& name) {
    pageControl_->setCurrentIndex(kPagePie);
    shot(name);
  });
  pageControl_->setCurrentIndex(kPageSetups);
  shot(QStringLiteral("setups"));
  if (pageControl_->isTabVisible(kPageAlarms)) {
    pageControl_->setCurrentIndex(kPageAlarms);
    shot(QStringLiteral("alarms"));
  }
  if (frameTrace_->RowCount() > 0) {
    ToggleTrace();
    shot(QStringLiteral("trace"));
    ToggleTrace();
  }
  // The graph pages the session shows, filled.
  graphs_->FinishFills();
  for (const graphs::TPageInfo& g : graphs::Pages()) {
    if (!g.Graph || !graphs::PageShown(engine_.ctx, g.Index)) continue;
    graphs::TGraphPageView* view = graphs_->View(*g.Graph);
    if (!view->HasData() && g.Index == kPageGraphStart) continue;
    pageControl_->setCurrentIndex(g.Index);
    // The bars are off by default; the picture shows them with the marks.
    auto* bars = view->findChild<QToolButton*>(QStringLiteral("BarsStartStop"));
    auto* power = view->findChild<QToolButton*>(QStringLiteral("BarsOnOff"));
    if (bars) bars->setChecked(true);
    if (power) power->setChecked(true);
    shot(QStringLiteral("graphs_") + QString::fromLatin1(g.Name));
    if (bars) bars->setChecked(false);
    if (power) power->setChecked(false);
    // The tracker reading every chart, the moment under the axis, the read-out below.
    if (view->TrackAt(0.6)) {
      shot(QStringLiteral("graphs_") + QString::fromLatin1(g.Name) + QStringLiteral("_tracker"));
    }
    view->TrackAt(std::nullopt);
  }
  // The custom graph of the archive page at Debug 0 and 1.
  if (graphs::PageShown(engine_.ctx, kPageGraphArchive)) {
    pageControl_->setCurrentIndex(kPageGraphArchive);
    SaveCustomGraphScreenshots(
        engine_.ctx, *graphs_->CustomGraphBox(), *graphs_->View(graphs::TGraphPage::Archive),
        [this] { graphs_->CustomGraphChosen(); }, shot);
  }
  // A marked event of the graph page as the graphs' cursor line (Ctrl+G from the journal).
  if (const auto period = graphs::SessionGraphPage(engine_.ctx)) {
    const int page = graphs::PageInfo(*period).Index;
    const std::vector<graphs::TMark>& marks = graphs_->View(*period)->Model().Marks;
    const TEventData* event =
        marks.empty()
            ? nullptr
            : engine_.ctx.Journal.GetEvent(static_cast<int>(marks[marks.size() / 2].JournalIndex));
    pageControl_->setCurrentIndex(kPageJournal);
    if (event && frameJournal_->SelectRecord(event)) {
      link_->GoToGraphs();
      if (pageControl_->currentIndex() == page) shot(QStringLiteral("graphs_linked"));
    }
  }
  pageControl_->setCurrentIndex(kPageJournal);
  // The about box as the user sees it.
  QMessageBox about(QMessageBox::Information, QStringLiteral("О программе"), BoxText(AboutText()),
                    QMessageBox::Ok, this);
  about.show();
  QCoreApplication::processEvents();
  about.grab().save(QDir(folder).filePath(QStringLiteral("about.png")));
  return true;
}

bool TFM::SaveCompareScreenshot(const QString& folder) {
  if (loading_ || !pcSetups_->Comparison()) return false;
  QDir().mkpath(folder);
  pageControl_->setCurrentIndex(kPageSetups);
  QCoreApplication::processEvents();
  return grab().save(QDir(folder).filePath(QStringLiteral("compare_setups.png")));
}

}  // namespace kalmet::shell
