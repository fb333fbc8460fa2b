// The program's own help window: the help page in a text browser with its contents, back
// and forward, and a search (Ctrl+F, F3, Shift+F3). It needs no browser on the desktop;
// a link still opens the page in one.
#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;
class QAction;

namespace kalmet::shell {

class THelpWindow : public QWidget {
  Q_OBJECT

 public:
  // Reports a failure to the user (text, caption).
  using TMessageBox = std::function<void(const QString&, const QString&)>;

  explicit THelpWindow(TMessageBox box, QWidget* parent = nullptr);

  // Loads the help page (an HTML file) and builds the contents from its headings.
  void Load(const QString& file);
  // Shows the window in front, keeping the place read.
  void ShowInFront();

  // Selects the next (or previous) place of the search text, from the current place and
  // round the end; false when the text is nowhere.
  bool FindText(bool backward = false);

  QTextBrowser* Browser() const { return browser_; }
  QTreeWidget* Contents() const { return contents_; }
  QLineEdit* SearchField() const { return search_; }
  QLabel* BrowserLink() const { return browserLink_; }
  QAction* BackAction() const { return back_; }
  QAction* ForwardAction() const { return forward_; }

 private:
  void BuildContents();
  void ContentsClicked(QTreeWidgetItem* item);
  void OpenInBrowser();

  TMessageBox box_;
  QString file_;
  QTextBrowser* browser_;
  QTreeWidget* contents_;
  QLineEdit* search_;
  QLabel* found_;
  QLabel* browserLink_;
  QAction* back_;
  QAction* forward_;
};

}  // namespace kalmet::shell
