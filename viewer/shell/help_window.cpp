/*
 * Runs a top-level help window: a text browser showing one local HTML file, a contents tree built
 * from its headings, and a search with next, previous and wrap-around. It also has back and
 * forward history and a link that opens the file in the desktop browser. Load sets the file,
 * resets the history and rebuilds the contents, so it must run before those are of use. Each
 * contents item stores a heading's anchor and block position. A click goes to the anchor through
 * the source URL, or else moves the cursor to the position.
 */
#include "help_window.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QTextBlock>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kalmet::shell {
namespace {

// Data roles on contents items: the heading's anchor name and its block position.
constexpr int kAnchorRole = Qt::UserRole;
constexpr int kPositionRole = Qt::UserRole + 1;

// The first anchor name inside a block (the heading's id or <a name>), or empty.
QString BlockAnchor(const QTextBlock& block) {
  // Fragments are scanned in order, so the first anchor in the block wins.
  for (auto it = block.begin(); !it.atEnd(); ++it) {
    const QStringList names = it.fragment().charFormat().anchorNames();
    if (!names.isEmpty()) return names.first();
  }
  return {};
}

}  // namespace

THelpWindow::THelpWindow(TMessageBox box, QWidget* parent)
    : QWidget(parent, Qt::Window),
      box_(std::move(box)),
      browser_(new QTextBrowser(this)),
      contents_(new QTreeWidget(this)),
      search_(new QLineEdit(this)),
      found_(new QLabel(this)),
      browserLink_(new QLabel(this)) {
  setObjectName(QStringLiteral("HelpWindow"));
  setWindowTitle(QStringLiteral("Kalmet — справка"));
  resize(960, 680);

  auto* bar = new QToolBar(this);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  back_ = bar->addAction(QStringLiteral("← Назад"));
  back_->setObjectName(QStringLiteral("HelpBack"));
  // Uses the platform Back key, and the tooltip shows that key in native text.
  back_->setShortcut(QKeySequence::Back);
  back_->setToolTip(
      QStringLiteral("Назад (%1)").arg(back_->shortcut().toString(QKeySequence::NativeText)));
  // Disabled until the browser reports history through backwardAvailable.
  back_->setEnabled(false);
  forward_ = bar->addAction(QStringLiteral("Вперёд →"));
  forward_->setObjectName(QStringLiteral("HelpForward"));
  forward_->setShortcut(QKeySequence::Forward);
  forward_->setToolTip(
      QStringLiteral("Вперёд (%1)").arg(forward_->shortcut().toString(QKeySequence::NativeText)));
  forward_->setEnabled(false);
  bar->addSeparator();
  search_->setObjectName(QStringLiteral("HelpSearch"));
  search_->setPlaceholderText(QStringLiteral("Поиск (Ctrl+F)"));
  search_->setClearButtonEnabled(true);
  search_->setMaximumWidth(260);
  bar->addWidget(search_);
  QAction* previous = bar->addAction(QStringLiteral("Пред."));
  previous->setToolTip(QStringLiteral("Предыдущее место (Shift+F3)"));
  QAction* next = bar->addAction(QStringLiteral("След."));
  next->setToolTip(QStringLiteral("Следующее место (F3, Enter)"));
  found_->setObjectName(QStringLiteral("HelpFound"));
  found_->setMinimumWidth(90);
  found_->setContentsMargins(6, 0, 6, 0);
  bar->addWidget(found_);
  auto* spacer = new QWidget(bar);
  // The expanding spacer pushes the browser link to the right end of the bar.
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  bar->addWidget(spacer);
  browserLink_->setObjectName(QStringLiteral("HelpInBrowser"));
  // Any activation of this link opens the file; the href value itself is not read.
  browserLink_->setText(QStringLiteral("<a href=\"browser\">Открыть в браузере</a>"));
  browserLink_->setToolTip(QStringLiteral("Открыть эту страницу в браузере рабочего стола"));
  browserLink_->setContentsMargins(6, 0, 6, 0);
  bar->addWidget(browserLink_);

  contents_->setObjectName(QStringLiteral("HelpContents"));
  contents_->setHeaderLabel(QStringLiteral("Содержание"));
  contents_->setRootIsDecorated(false);
  browser_->setObjectName(QStringLiteral("HelpBrowser"));
  // Links to the web go to the desktop; the page's own anchors stay here.
  browser_->setOpenExternalLinks(true);
  auto* split = new QSplitter(Qt::Horizontal, this);
  split->addWidget(contents_);
  split->addWidget(browser_);
  // The contents pane keeps its width, and the browser takes any extra width.
  split->setStretchFactor(0, 0);
  split->setStretchFactor(1, 1);
  split->setSizes({230, 730});

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);
  layout->addWidget(split, 1);

  connect(back_, &QAction::triggered, browser_, &QTextBrowser::backward);
  connect(forward_, &QAction::triggered, browser_, &QTextBrowser::forward);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QAction::setEnabled);
  connect(browser_, &QTextBrowser::forwardAvailable, forward_, &QAction::setEnabled);
  // Both activation and a single click navigate.
  connect(contents_, &QTreeWidget::itemActivated, this,
          [this](QTreeWidgetItem* item) { ContentsClicked(item); });
  connect(contents_, &QTreeWidget::itemClicked, this,
          [this](QTreeWidgetItem* item) { ContentsClicked(item); });
  connect(browserLink_, &QLabel::linkActivated, this, [this] { OpenInBrowser(); });

  // Typing searches from the start of the place found so far; Enter goes on.
  connect(search_, &QLineEdit::textEdited, this, [this] {
    QTextCursor c = browser_->textCursor();
    // Collapsing to the selection start makes the longer text match at the same place: with "pre"
    // found, typing "s" searches "pres" from the start of "pre".
    c.setPosition(c.selectionStart());
    browser_->setTextCursor(c);
    FindText();
  });
  connect(search_, &QLineEdit::returnPressed, this, [this] { FindText(); });
  connect(next, &QAction::triggered, this, [this] { FindText(); });
  connect(previous, &QAction::triggered, this, [this] { FindText(true); });
  // Window context lets these keys work from any child widget.
  const auto shortcut = [this](const QKeySequence& keys, auto slot) {
    auto* s = new QShortcut(keys, this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, slot);
  };
  shortcut(QKeySequence::Find, [this] {
    search_->setFocus();
    search_->selectAll();
  });
  shortcut(QKeySequence(Qt::Key_F3), [this] { FindText(); });
  shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { FindText(true); });
  // Escape leaves the search, and closes the window from the text.
  shortcut(QKeySequence(Qt::Key_Escape), [this] {
    // The first Escape leaves the search field; a second one, from the text, closes the window.
    if (search_->hasFocus()) {
      search_->clear();
      found_->clear();
      browser_->setFocus();
    } else {
      close();
    }
  });
}

void THelpWindow::Load(const QString& file) {
  file_ = file;
  // History is cleared first, so Back never returns to the previous file.
  browser_->clearHistory();
  browser_->setSource(QUrl::fromLocalFile(file));
  // Without a document title, the window keeps its current one.
  if (!browser_->documentTitle().isEmpty()) setWindowTitle(browser_->documentTitle());
  BuildContents();
}

void THelpWindow::ShowInFront() {
  show();
  // A minimized window is restored before being raised.
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  browser_->setFocus();
}

void THelpWindow::BuildContents() {
  contents_->clear();
  QTreeWidgetItem* section = nullptr;
  for (QTextBlock b = browser_->document()->begin(); b.isValid(); b = b.next()) {
    const int level = b.blockFormat().headingLevel();
    // Blocks that are not headings, and empty headings, are skipped.
    if (level <= 0 || b.text().trimmed().isEmpty()) continue;
    QTreeWidgetItem* item = nullptr;
    // Levels 1 and 2 are top-level, and deeper headings go under the last of them. With no section
    // yet, a deeper heading is top-level too: h3 A, h1 B, h4 C gives A and B, with C under B.
    if (level <= 2 || !section) {
      item = new QTreeWidgetItem(contents_, {b.text().trimmed()});
      section = item;
    } else {
      item = new QTreeWidgetItem(section, {b.text().trimmed()});
    }
    item->setData(0, kAnchorRole, BlockAnchor(b));
    item->setData(0, kPositionRole, b.position());
  }
  contents_->expandAll();
}

void THelpWindow::ContentsClicked(QTreeWidgetItem* item) {
  if (!item) return;
  const QString anchor = item->data(0, kAnchorRole).toString();
  if (!anchor.isEmpty()) {
    // Through the source, so that Back returns here.
    QUrl url = browser_->source();
    url.setFragment(anchor);
    browser_->setSource(url);
  } else {
    // Headings without an anchor are reached by their stored position instead, which adds no
    // history.
    QTextCursor c(browser_->document());
    c.setPosition(item->data(0, kPositionRole).toInt());
    browser_->setTextCursor(c);
    browser_->ensureCursorVisible();
  }
}

bool THelpWindow::FindText(bool backward) {
  const QString text = search_->text();
  found_->clear();
  if (text.isEmpty()) return false;
  const QTextDocument::FindFlags flags =
      backward ? QTextDocument::FindBackward : QTextDocument::FindFlags();
  // The first attempt runs from the cursor in the chosen direction.
  if (browser_->find(text, flags)) return true;
  // Round the end of the page; when the text is nowhere, the place read stays.
  const QTextCursor before = browser_->textCursor();
  const int scrolled = browser_->verticalScrollBar()->value();
  QTextCursor c(browser_->document());
  // Wraps once: a forward search restarts from the top, a backward one from the end.
  c.movePosition(backward ? QTextCursor::End : QTextCursor::Start);
  browser_->setTextCursor(c);
  if (browser_->find(text, flags)) return true;
  browser_->setTextCursor(before);
  browser_->verticalScrollBar()->setValue(scrolled);
  found_->setText(QStringLiteral("Не найдено"));
  return false;
}

void THelpWindow::OpenInBrowser() {
  // On failure the user sees the native form of the path.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file_))) {
    box_(
        QStringLiteral("Не удалось открыть справку в браузере: ") + QDir::toNativeSeparators(file_),
        QStringLiteral("Справка"));
  }
}

}  // namespace kalmet::shell
