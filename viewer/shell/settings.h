// "Kalmet.ini": the main window's placement, the open dialog's folder, the diagnostic
// switch and the recent files.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>
#include <optional>

namespace kalmet::shell {

struct TSettings {
  // Each key is applied only when present in the file.
  std::optional<int> Left, Top, Width, Height;
  // Qt's own record of the placement (frame, screen, maximized state), kept beside the
  // four keys; when present and valid it wins, since it restores exactly what was saved.
  QByteArray Geometry;
  std::optional<QString> WorkDir;
  int Debug = 0;  // 1 shows the diagnostic pages
  QStringList RecentFiles;
};

inline constexpr int kMaxRecentFiles = 8;

// "Kalmet.ini" in the program folder, or in the user's configuration folder
// $XDG_CONFIG_HOME/Kalmet (by default ~/.config/Kalmet) when the program folder is
// installed or not writable (SettingsHome).
QString SettingsFile(const QString& programFolder);

// Missing or unreadable files give the defaults.
TSettings LoadSettings(const QString& file);
// Writes placement (Left and Top of the frame, Width and Height of the client area, as
// move() and resize() take them back), Qt's geometry record, WorkDir and the recent
// files; Debug is never written.
void SaveSettings(const QString& file, const QRect& placement, const QByteArray& geometry,
                  const QString& workDir, const QStringList& recentFiles);

// The list with file first, without duplicates, at most kMaxRecentFiles long.
QStringList AddRecentFile(QStringList list, const QString& file);

}  // namespace kalmet::shell
