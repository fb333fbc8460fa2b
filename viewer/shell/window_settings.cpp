// The window's settings: its placement, the working folder, the recent files and the
// Debug key's diagnostic pages.
#include <QDir>
#include <QMenu>

#include "main_window.h"
#include "settings.h"

namespace kalmet::shell {

void TMainWindow::LoadSettings() {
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

void TMainWindow::SaveSettings() {
  if (settingsPath_.isEmpty()) return;
  // The frame's corner and the client size of the normal (not maximized) window.
  const QPoint frameOffset = geometry().topLeft() - frameGeometry().topLeft();
  const QRect normal = isMaximized() || isMinimized() ? normalGeometry() : geometry();
  const QRect placement(normal.topLeft() - frameOffset, normal.size());
  shell::SaveSettings(settingsPath_, placement, saveGeometry(), workDir_, recentFiles_);
}

void TMainWindow::ShowDebugPages(bool show) {
  SetPageVisible(kPageUnpacked, show);
  SetPageVisible(kPageWrap, show);
}

void TMainWindow::UpdateRecentMenu() {
  recentMenu_->clear();
  for (const QString& f : recentFiles_) {
    QAction* a = recentMenu_->addAction(QDir::toNativeSeparators(f));
    connect(a, &QAction::triggered, this, [this, f] {
      if (!loading_) OpenSession(f);
    });
  }
  recentMenu_->setEnabled(!recentFiles_.isEmpty());
}

}  // namespace kalmet::shell
