#include "main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

#include "alarm_page.h"
#include "diagnostic_pages.h"
#include "frame_journal.h"
#include "frame_trace.h"
#include "graph_page_controller.h"
#include "graph_page_view.h"
#include "journal/alarm_log.h"
#include "journal/parser_ver2.h"
#include "journal_graph_link.h"
#include "output_actions.h"
#include "pie_page.h"
#include "qt_text.h"
#include "session/file_log.h"
#include "session/session_file.h"
#include "setup_pages.h"

namespace kalmet::shell {
namespace {

// How often long loops let the window repaint.
constexpr int kPumpIntervalMs = 30;

}  // namespace

TMainWindow::TMainWindow(QWidget* parent) : QMainWindow(parent) {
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

TMainWindow::~TMainWindow() {
  // The views let go of the session before the engine frees it.
  ClearViews();
  if (AlarmLog().OnChanged) AlarmLog().OnChanged = nullptr;
  if (engine_.dicts.Setups) engine_.dicts.Setups->OnChanged = nullptr;
  engine_.ctx.Host = {};
  if (compareEngine_) compareEngine_->ctx.Host = {};
}

QAction* TMainWindow::Action(const char* name) const {
  return findChild<QAction*>(QString::fromLatin1(name));
}

void TMainWindow::BuildPages() {
  pageControl_ = new QTabWidget(this);
  pageControl_->setObjectName(QStringLiteral("PageControl"));
  frameJournal_ = new TFrameJournal(engine_.ctx, pageControl_);
  frameTrace_ = new TFrameTrace(engine_.ctx, pageControl_);
  setupPages_ = new TSetupPages(pageControl_);
  alarmPage_ = new TAlarmPage(AlarmLog(), pageControl_);
  graphs_ = new TGraphPageController(engine_, pageControl_);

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
  wrapView->setObjectName(QStringLiteral("WrapGrid"));
  wrapView->setModel(wrap_);
  wrapView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  wrapView->horizontalHeader()->setDefaultSectionSize(150);

  piePage_ = new TPiePage(engine_, pageControl_);

  // The setup grids with the comparison's bar above them.
  auto* setupsPage = new QWidget(pageControl_);
  auto* setupsLayout = new QVBoxLayout(setupsPage);
  setupsLayout->setContentsMargins(0, 0, 0, 0);
  setupsLayout->setSpacing(0);
  setupPages_->setParent(setupsPage);
  compareBar_ = new TSetupCompareBar(setupPages_, setupsPage);
  setupsLayout->addWidget(compareBar_);
  setupsLayout->addWidget(setupPages_, 1);

  // The widget of each page that is not a graph page.
  const auto widgetOf = [&](TPage page) -> QWidget* {
    switch (page) {
      case kPageJournal:
        return frameJournal_;
      case kPagePie:
        return piePage_;
      case kPageSetups:
        return setupsPage;
      case kPageTrace:
        return frameTrace_;
      case kPageAlarms:
        return alarmPage_;
      case kPageUnpacked:
        return unpackedView;
      case kPageWrap:
        return wrapView;
      default:
        return nullptr;
    }
  };
  // The pages in index order, under the captions of the page table; a page shown by the
  // session or by a switch stays hidden until the start-up or an open shows it.
  for (const graphs::TPageInfo& p : graphs::Pages()) {
    QWidget* widget = p.Graph ? graphs_->View(*p.Graph) : widgetOf(p.Index);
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

void TMainWindow::SetPageVisible(int page, bool visible) {
  pageControl_->setTabVisible(page, visible);
}

void TMainWindow::ShowMessage(const QString& text, const QString& caption) {
  QApplication::restoreOverrideCursor();
  if (messageBox_) messageBox_(text, caption);
  if (loading_) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void TMainWindow::ShowNotice(const QString& text) {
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

void TMainWindow::CloseNotice() {
  if (notice_) notice_->close();
  notice_ = nullptr;
}

bool TMainWindow::Start(const QString& programFolder) {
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
  // No printer is looked for here: "Печать" goes through QPrinter, which can always print
  // (to a PDF file at least), and waits only for a session.

  // The period starts as the whole journal; the pages start empty.
  engine_.ctx.sFragmentFrom.clear();
  engine_.ctx.sFragmentTo.clear();
  frameJournal_->SetFragment({}, {});
  frameJournal_->Refill();
  ShowGraphPagesOfSession();
  pageControl_->setCurrentIndex(kPageJournal);
  SetPageVisible(kPageTrace, false);

  if (TSetupCollection* setups = engine_.dicts.Setups.get()) {
    setupPages_->SetCollection(setups);
    setups->OnChanged = [this] { setupPages_->Reload(); };
  }
  AlarmLog().OnChanged = [this] {
    alarmPage_->Reload();
    SetPageVisible(kPageAlarms, true);
  };

  // "Печать" and "в Excel" wait for a session (PageControlChange).
  for (const char* a : {"acOpen", "acExit"}) Action(a)->setEnabled(true);
  SetPageVisible(kPageAlarms, false);
  WriteLog(std::string("[Kalmet] Запуск программы. ") + "Версия: " + KALMET_VERSION);
  Action("acPultex")->setEnabled(pultex_.Available());
  PageControlChange();
  return true;
}

void TMainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (firstPaintDone_) return;
  firstPaintDone_ = true;
  // Once the window is on screen, the file named on the command line.
  QTimer::singleShot(0, this, [this] {
    // A missing file is passed over in silence; anything else that is there gets the
    // open's own check and message (a folder, a file that cannot be read).
    if (started_ && !sessionOpen_ && !commandLineFile_.isEmpty() &&
        QFileInfo::exists(commandLineFile_)) {
      OpenSession(commandLineFile_);
    }
    emit CommandLineDone();
  });
}

void TMainWindow::closeEvent(QCloseEvent* event) {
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
    pultex_.Forget();
    SaveSettings();
    ClearViews();
    AlarmLog().Close();
  }
  QMainWindow::closeEvent(event);
}

void TMainWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (!loading_ && started_ && mime->hasUrls() && mime->urls().size() == 1 &&
      mime->urls()[0].isLocalFile() &&
      KindOfFile(S(mime->urls()[0].toLocalFile())) != TSessionKind::kUnknown) {
    event->acceptProposedAction();
  }
}

void TMainWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty()) return;
  event->acceptProposedAction();
  const QString file = urls[0].toLocalFile();
  // Not inside the drop: the source of the drag waits for it.
  QTimer::singleShot(0, this, [this, file] {
    if (!loading_) OpenSession(file);
  });
}

void TMainWindow::ClearViews() {
  graphs_->Clear();
  frameJournal_->ClearTree();
  piePage_->Clear();
  frameTrace_->Clear();
  ClearDiagnosticPages();
}

void TMainWindow::ClearDiagnosticPages() {
  unpacked_->Clear();
  wrap_->Clear();
}

void TMainWindow::FillDiagnosticPages() {
  TParserVer2& p = engine_.ParserVer2();
  unpacked_->Fill(p.UnpackedCount(), [&p](int i) {
    return i < p.UnpackedCount() ? p.UnpackedRow(i) : std::array<std::string, 6>{};
  });
  wrap_->Fill(p.WrapCount(), [&p](int i) {
    return i < p.WrapCount() ? p.WrapRow(i) : std::array<std::string, 6>{};
  });
}

void TMainWindow::ShowGraphPagesOfSession() {
  const SessionContext& ctx = engine_.ctx;
  for (const graphs::TPageInfo& p : graphs::Pages()) {
    if (p.Graph) SetPageVisible(p.Index, graphs::PageShown(ctx, p.Index));
  }
  // The measurement chart of a later controller's ".Z5K" has no periods.
  const bool periods = graphs::SessionGraphPage(ctx).has_value();
  fullJournalAction_->setVisible(periods);
  fragmentAction_->setVisible(periods);
}

bool TMainWindow::PeriodButtonsShown() const {
  return fullJournalAction_->isVisible() && fragmentAction_->isVisible();
}

void TMainWindow::FormChangeFocus() {
  activateWindow();
  if (pageControl_->currentIndex() == kPageJournal) frameJournal_->Tree()->setFocus();
}

void TMainWindow::PageControlChange() {
  // Nothing to print, export, page or refill until a session is open (also after a failed
  // open); then the page decides.
  const bool session = SessionShown();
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
  if (index == kPageSetups || index == kPageAlarms) setupPages_->pcSetupsChange();
  const graphs::TPageActions& r = *page.Actions;
  Action("acOpen")->setEnabled(r.Open && !loading_);
  Action("acPrint")->setEnabled(r.Print && session);
  Action("acExcel")->setEnabled(r.Excel && session);
  fullJournalButton_->setEnabled(r.Full && session);
  fragmentButton_->setEnabled(r.Fragment && session);
  if (index == kPageJournal && frameJournal_->Model().Rows().Count() > 0) {
    frameJournal_->Tree()->setFocus();
  }
  if (index == kPageTrace && frameTrace_->RowCount() > 0) {
    frameTrace_->Tree()->setFocus();
  }
  // A graph page takes the keys as soon as it is shown.
  if (page.Graph && session) graphs_->View(*page.Graph)->setFocus();
}

void TMainWindow::ToggleTrace() {
  const bool show = !pageControl_->isTabVisible(kPageTrace);
  SetPageVisible(kPageTrace, show);
  if (show) {
    pageControl_->setCurrentIndex(kPageTrace);
    PageControlChange();
  }
}

}  // namespace kalmet::shell
