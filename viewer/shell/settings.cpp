/*
 * Reads and writes Kalmet.ini in INI format through QSettings: the MainForm group holds the
 * placement, Qt's geometry record, WorkDir and Debug, and the RecentFiles group holds File1, File2
 * and so on. Loading leaves each optional value empty when its key is absent.
 */
#include "settings.h"

#include <QDir>
#include <QSettings>
#include <filesystem>

#include "session/program_folder.h"

namespace kalmet::shell {
namespace {

const QString kSection = QStringLiteral("MainForm");
const QString kRecentSection = QStringLiteral("RecentFiles");

// Both a missing key and a value that toInt rejects, such as "abc", give nullopt, so only stored
// integers are applied.
std::optional<int> Int(const QSettings& s, const QString& key) {
  if (!s.contains(key)) return std::nullopt;
  bool ok = false;
  const int v = s.value(key).toInt(&ok);
  return ok ? std::optional<int>(v) : std::nullopt;
}

}  // namespace

QString SettingsFile(const QString& programFolder) {
  const std::filesystem::path home = SettingsHome(programFolder.toStdString());
  const QString folder = QString::fromStdString(home.string());
  // The folder is made here so that the later save can create the file in it.
  QDir().mkpath(folder);
  return QDir(folder).filePath(QStringLiteral("Kalmet.ini"));
}

TSettings LoadSettings(const QString& file) {
  TSettings out;
  QSettings s(file, QSettings::IniFormat);
  s.beginGroup(kSection);
  out.Left = Int(s, QStringLiteral("Left"));
  out.Top = Int(s, QStringLiteral("Top"));
  out.Width = Int(s, QStringLiteral("Width"));
  out.Height = Int(s, QStringLiteral("Height"));
  if (s.contains(QStringLiteral("WorkDir"))) {
    out.WorkDir = s.value(QStringLiteral("WorkDir"), QStringLiteral(".")).toString();
  }
  out.Geometry = s.value(QStringLiteral("Geometry")).toByteArray();
  out.Debug = Int(s, QStringLiteral("Debug")).value_or(0);
  s.endGroup();
  s.beginGroup(kRecentSection);
  // Empty entries are skipped, and no more names are added once kMaxRecentFiles have been read.
  for (const QString& key : s.childKeys()) {
    const QString f = s.value(key).toString();
    if (!f.isEmpty() && out.RecentFiles.size() < kMaxRecentFiles) out.RecentFiles << f;
  }
  s.endGroup();
  return out;
}

void SaveSettings(const QString& file, const QRect& placement, const QByteArray& geometry,
                  const QString& workDir, const QStringList& recentFiles) {
  QSettings s(file, QSettings::IniFormat);
  s.beginGroup(kSection);
  s.setValue(QStringLiteral("Left"), placement.left());
  s.setValue(QStringLiteral("Top"), placement.top());
  s.setValue(QStringLiteral("Width"), placement.width());
  s.setValue(QStringLiteral("Height"), placement.height());
  s.setValue(QStringLiteral("Geometry"), geometry);
  s.setValue(QStringLiteral("WorkDir"), workDir);
  s.endGroup();
  // Removing the group first drops stale keys: a list that shrank from 8 to 3 entries would
  // otherwise leave File4 to File8 behind.
  s.remove(kRecentSection);
  s.beginGroup(kRecentSection);
  for (int i = 0; i < recentFiles.size() && i < kMaxRecentFiles; ++i) {
    s.setValue(QStringLiteral("File%1").arg(i + 1), recentFiles[i]);
  }
  s.endGroup();
  s.sync();
}

// Example: {a, b, c} with b gives {b, a, c}; a new name put in front of eight pushes the eighth
// out.
QStringList AddRecentFile(QStringList list, const QString& file) {
  list.removeAll(file);
  list.prepend(file);
  while (list.size() > kMaxRecentFiles) list.removeLast();
  return list;
}

}  // namespace kalmet::shell
