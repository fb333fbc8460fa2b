// Opening a session and comparing its setups with another file's: the window held still
// while the engine reads, each step's view filled, and a failure shown with the views cleared.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTabWidget>
#include <QTimer>

#include "alarm_page.h"
#include "frame_journal.h"
#include "frame_trace.h"
#include "graph_page_controller.h"
#include "journal/alarm_log.h"
#include "main_window.h"
#include "pie_page.h"
#include "qt_text.h"
#include "session/file_log.h"
#include "session/session_error.h"
#include "session/session_file.h"
#include "settings.h"
#include "setup_pages.h"

namespace kalmet::shell {

void TMainWindow::acOpenExecute() {
  if (loading_) return;
  // Qt separates the masks of a filter by blanks.
  const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Открыть"), workDir_,
                                                    QStringLiteral("Зачитки (*.xml *.Z4K *.Z5K)"));
  if (!file.isEmpty()) OpenSession(file);
}

void TMainWindow::OpenSession(const QString& fileName) {
  if (loading_ || !started_) return;
  SessionContext& ctx = engine_.ctx;
  WriteLog("Открытие файла " + S(fileName));
  workDir_ = QFileInfo(fileName).absolutePath();
  CloseNotice();
  ClearViews();
  // Nothing of the previous session stays on screen, whatever this load does; a
  // comparison of its setups ends with it.
  setupPages_->ClearComparison();
  if (engine_.dicts.Setups) engine_.dicts.Setups->ClearValues();
  setWindowTitle(QStringLiteral("Kalmet"));

  HoldForLoad();
  sessionOpen_ = false;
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
    setupPages_->Reload();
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
  ReleaseAfterLoad();
  sessionOpen_ = opened;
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

void TMainWindow::HoldForLoad() {
  loading_ = true;
  pageControl_->setEnabled(false);
  Action("acOpen")->setEnabled(false);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  progress_->show();
}

void TMainWindow::ReleaseAfterLoad() {
  statusPanel_->clear();
  progress_->hide();
  QApplication::restoreOverrideCursor();
  pageControl_->setEnabled(true);
  Action("acOpen")->setEnabled(true);
  loading_ = false;
}

void TMainWindow::ClearFailedSession() {
  sessionOpen_ = false;
  ClearViews();
  engine_.ctx.CloseSession();
  if (engine_.dicts.Setups) engine_.dicts.Setups->ClearValues();
  setupPages_->Reload();
  AlarmLog().Close();
  alarmPage_->Reload();
  SetPageVisible(kPageAlarms, false);
  setWindowTitle(QStringLiteral("Kalmet"));
  SetPeriodLabel({}, palette().color(QPalette::Window));
  ShowGraphPagesOfSession();
  PageControlChange();
}

void TMainWindow::acCompareSetupsExecute() {
  if (!SessionShown()) return;
  const QString file =
      QFileDialog::getOpenFileName(this, QStringLiteral("Сравнить уставки с…"), workDir_,
                                   QStringLiteral("Зачитки (*.xml *.Z4K *.Z5K)"));
  if (!file.isEmpty()) CompareSetups(file);
}

bool TMainWindow::CompareSetups(const QString& fileName) {
  if (!started_ || !SessionShown()) return false;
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

  HoldForLoad();
  PageControlChange();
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

  ReleaseAfterLoad();
  PageControlChange();
  if (fatal) return false;
  if (!failure.isEmpty()) {
    WriteLog("[TFM.CompareSetups] " + S(failure));
    ShowMessage(failure, caption);
    return false;
  }
  setupPages_->SetComparison(TSetupComparison(CopySetupGrids(*engine_.dicts.Setups), grids),
                             QFileInfo(Q(engine_.sessionFile)).absoluteFilePath(),
                             QFileInfo(fileName).absoluteFilePath());
  pageControl_->setCurrentIndex(kPageSetups);
  PageControlChange();
  // A file cut short is compared as far as it was read.
  if (!warnings.isEmpty()) statusPanel_->setText(warnings.join(QLatin1Char(' ')));
  return true;
}

}  // namespace kalmet::shell
