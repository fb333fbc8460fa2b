// The program's window: menu and tool bar, the period buttons, the pages (journal,
// graphs, pie, setups, trace, alarm log, diagnostic pages) and the status panel; the
// start-up of the engine and the opening of a session.
#pragma once

#include <QElapsedTimer>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <functional>
#include <memory>

#include "engine.h"
#include "graphs/page_table.h"
#include "pultex_launcher.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTabWidget;
class QToolButton;
class QTableView;
class QTreeView;

namespace kalmet::shell {

class TFrameJournal;
class TFrameTrace;
class TSetupPages;
class TSetupCompareBar;
class TAlarmPage;
class TPiePage;
class TDiagnosticModel;
class TOutputActions;
class TGraphPageController;
class TJournalGraphLink;
class THelpWindow;

class TMainWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Shows a message box (text with CR line breaks, caption); tests record them instead.
  using TMessageBox = std::function<void(const QString& text, const QString& caption)>;

  explicit TMainWindow(QWidget* parent = nullptr);
  ~TMainWindow() override;

  // Start-up: the journal library, the dictionaries, the settings. False when the program
  // cannot go on (the user has seen why).
  bool Start(const QString& programFolder);
  // Opened once the window is first shown, when it names an existing file.
  void SetCommandLineFile(const QString& file) { commandLineFile_ = file; }
  void OpenSession(const QString& fileName);
  // "Сравнить уставки с…": reads fileName beside the open session, which stays as it is,
  // and marks the setup grids with what differs. False when there is no session to
  // compare with or the file could not be read (the user has been told why).
  bool CompareSetups(const QString& fileName);
  void ClearViews();
  void PageControlChange();

  void SetMessageBox(TMessageBox box) { messageBox_ = std::move(box); }
  void SetPultexPath(const QString& path) { pultex_.SetPath(path); }
  // Saves the pages to PNG files in folder (the journal in its three modes, setups,
  // alarms, trace, the graph pages the session shows, the about box); used to look at the window
  // without a display. Nothing is saved while a session is being opened (false).
  bool SaveScreenshots(const QString& folder);
  // Saves the setups page under a comparison as compare_setups.png in folder.
  bool SaveCompareScreenshot(const QString& folder);

  TEngine& Engine() { return engine_; }
  QTabWidget* PageControl() const { return pageControl_; }
  TFrameJournal* FrameJournal() const { return frameJournal_; }
  TFrameTrace* FrameTrace() const { return frameTrace_; }
  TSetupPages* Setups() const { return setupPages_; }
  TSetupCompareBar* CompareBar() const { return compareBar_; }
  TAlarmPage* Alarms() const { return alarmPage_; }
  TPiePage* Pie() const { return piePage_; }
  TGraphPageController* Graphs() const { return graphs_; }
  const TDiagnosticModel& Unpacked() const { return *unpacked_; }
  const TDiagnosticModel& Wrap() const { return *wrap_; }
  QAction* Action(const char* name) const;
  QLabel* StatusPanel() const { return statusPanel_; }
  QLabel* PeriodLabel() const { return periodLabel_; }
  // The period buttons ("Полный журнал", "Фрагмент журнала") are shown (not for ".Z5K"
  // sessions).
  bool PeriodButtonsShown() const;
  QMenu* RecentMenu() const { return recentMenu_; }
  const QString& SettingsPath() const { return settingsPath_; }
  // The help page shipped in the program folder, shown by F1 in the help window.
  QString HelpFile() const;
  // The help window, once F1 made it (null before).
  THelpWindow* HelpWindow() const { return help_; }
  // The about box: the version of the build and the folders of the log and settings.
  QString AboutText() const;
  const QString& WorkDir() const { return workDir_; }
  void SetWorkDir(const QString& dir) { workDir_ = dir; }
  // "в Excel" and "Печать".
  TOutputActions* Output() const { return output_; }
  bool Loading() const { return loading_; }
  // A session is open and shown: the last open succeeded and no open is under way.
  bool SessionShown() const { return sessionOpen_ && !loading_; }
  // The non-modal notice of the last load (a file cut short), while it is open.
  QMessageBox* Notice() const { return notice_; }

 signals:
  // A missing library was met while loading: the program ends with this code.
  void ProgramEnd(int code);
  // The first show's work is over: the command-line file was opened (or there was none).
  void CommandLineDone();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildActions();
  void BuildPages();
  void LoadSettings();
  void SaveSettings();
  void UpdateRecentMenu();
  void ShowDebugPages(bool show);
  void SetPageVisible(int page, bool visible);
  void ShowGraphPagesOfSession();
  void FillDiagnosticPages();
  void ClearDiagnosticPages();
  void FormChangeFocus();
  void ToggleTrace();
  void SetPeriodLabel(const QString& text, const QColor& colour);
  // The journal and the period graphs refilled for the period in the session's fragment
  // keys, the period label set.
  void RefillForPeriod(const QString& label, const QColor& colour);
  // While a file is read the pages and "Открыть" are disabled, the cursor waits and the
  // progress bar runs; released whatever the reading did.
  void HoldForLoad();
  void ReleaseAfterLoad();
  void ShowMessage(const QString& text, const QString& caption);
  void ShowNotice(const QString& text);
  void CloseNotice();
  // After a failed open: the session, the title and every page are cleared together.
  void ClearFailedSession();

  void acOpenExecute();
  void acCompareSetupsExecute();
  void acPrintExecute();
  void acExcelExecute();
  void acHelpExecute();
  void acAboutExecute();
  void ShowFullJournal();
  void ShowJournalFragment();

  TEngine engine_;
  // Reads the session the setups are compared with. Created at the first comparison; its
  // session is closed once its setups are copied.
  std::unique_ptr<TEngine> compareEngine_;
  QString programFolder_;
  QString settingsPath_;
  QString workDir_ = QStringLiteral(".");
  QStringList recentFiles_;
  QString commandLineFile_;
  TPultexLauncher pultex_;
  bool firstPaintDone_ = false;
  bool loading_ = false;
  bool closeAfterLoading_ = false;
  bool started_ = false;
  // The last open succeeded (false before any and after a failed one).
  bool sessionOpen_ = false;
  QElapsedTimer pumpTimer_;
  TMessageBox messageBox_;
  QPointer<QMessageBox> notice_;

  QTabWidget* pageControl_ = nullptr;
  TFrameJournal* frameJournal_ = nullptr;
  TFrameTrace* frameTrace_ = nullptr;
  TSetupPages* setupPages_ = nullptr;
  TSetupCompareBar* compareBar_ = nullptr;
  TAlarmPage* alarmPage_ = nullptr;
  TPiePage* piePage_ = nullptr;
  TGraphPageController* graphs_ = nullptr;
  TJournalGraphLink* link_ = nullptr;
  TDiagnosticModel* unpacked_ = nullptr;
  TDiagnosticModel* wrap_ = nullptr;
  QLabel* statusPanel_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* periodLabel_ = nullptr;
  QToolButton* fullJournalButton_ = nullptr;
  QToolButton* fragmentButton_ = nullptr;
  QAction* fullJournalAction_ = nullptr;
  QAction* fragmentAction_ = nullptr;
  QMenu* recentMenu_ = nullptr;
  TOutputActions* output_ = nullptr;
  THelpWindow* help_ = nullptr;
};

}  // namespace kalmet::shell
