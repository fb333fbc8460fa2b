/*
 * Builds the journal page and keeps its tree in step with the session. The mode buttons, the order
 * toggle and SetFragment's bounds feed Refill, which has TJournalModel build the rows, reapplies
 * the column widths and puts the focused event back. The search runs over the built rows in slices
 * and then has the model show only the matches. searchGeneration_ is raised by every rebuild and
 * search, so an older search still running stops. applyingColumns_ is set around each change the
 * code makes to the model or the header, so only widths the user drags are stored in widths_.
 */
#include "frame_journal.h"

#include <QButtonGroup>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "session/delphi_text.h"
#include "session/session_context.h"

namespace kalmet::shell {
namespace {

// An invalid colour (the default QColor) leaves the palette as it is. Both text roles are set so
// the caption takes the colour whichever one the style uses.
QRadioButton* ModeButton(const QString& caption, const QString& hint, const QColor& colour,
                         QWidget* parent) {
  auto* b = new QRadioButton(caption, parent);
  b->setToolTip(hint);
  if (colour.isValid()) {
    QPalette p = b->palette();
    p.setColor(QPalette::WindowText, colour);
    p.setColor(QPalette::ButtonText, colour);
    b->setPalette(p);
  }
  return b;
}

// The icon comes from the parent's style, so parent must not be null.
QToolButton* ToolButton(QStyle::StandardPixmap icon, const QString& hint, QWidget* parent) {
  auto* b = new QToolButton(parent);
  b->setIcon(parent->style()->standardIcon(icon));
  b->setToolTip(hint);
  b->setAutoRaise(true);
  return b;
}

// The width a header section needs to show its caption whole, as the style draws it.
int CaptionWidth(const QHeaderView* header, int section) {
  QStyleOptionHeader option;
  option.initFrom(header);
  option.section = section;
  option.text = header->model()->headerData(section, Qt::Horizontal).toString();
  return header->style()
      ->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header)
      .width();
}

}  // namespace

const QColor TFrameJournal::kBackground(218, 218, 218);

TJournalDelegate::TJournalDelegate(QTreeView* tree) : QStyledItemDelegate(tree), tree_(tree) {}

QSize TJournalDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  // The height is at least the font's height plus 4, room for text drawn 2 pixels below the cell's
  // top.
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(std::max(size.height(), option.fontMetrics.height() + 4));
  return size;
}

void TJournalDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const int kind = index.data(TJournalModel::KindRole).toInt();
  const int column = index.column();
  // Value rows draw their first column the default way; every other cell is drawn here.
  if (kind == TJournalModel::kValue && column == 0) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const bool selected = option.state & QStyle::State_Selected;
  const QPalette::ColorGroup group =
      option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
  QString text;
  QColor colour;
  QRect rect = option.rect;
  if (column == 0 || kind == TJournalModel::kSample) {
    text = index.data().toString();
    colour = option.palette.color(group, QPalette::Text);
  } else {
    // The name (or the value line) spans every column after the time: each cell draws
    // its share of the text laid out from the time column's right edge.
    text = index.siblingAtColumn(1).data().toString();
    if (kind == TJournalModel::kValue) text = QStringLiteral("       ") + text;
    colour = index.data(TJournalModel::ColorRole).value<QColor>();
    const QHeaderView* header = tree_->header();
    // left is the time column's right edge and right the header's end, both in viewport
    // coordinates, so the span follows horizontal scrolling. Example: with the time column at
    // 0..150, a header 600 long and no scroll, the text is laid out in 150..600. A column covering
    // 300..450 shows only that part of it, because the painter is clipped to the cell.
    const int left = header->sectionViewportPosition(0) + header->sectionSize(0);
    const int right = header->length() - header->offset();
    rect = QRect(left, option.rect.top(), std::max(0, right - left), option.rect.height());
  }
  if (selected) colour = option.palette.color(group, QPalette::HighlightedText);
  painter->save();
  painter->setClipRect(option.rect);
  // This path draws no default background, so the whole cell is filled: with the highlight when
  // selected, otherwise with the tree's base colour (kBackground).
  painter->fillRect(option.rect, selected ? option.palette.brush(group, QPalette::Highlight)
                                          : tree_->palette().brush(QPalette::Base));
  painter->setPen(colour);
  painter->setFont(option.font);
  painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                    text);
  painter->restore();
}

TFrameJournal::TFrameJournal(const SessionContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), model_(new TJournalModel(this)), tree_(new TFlatTreeView(this)) {
  auto* bar = new QHBoxLayout;
  bar->setContentsMargins(4, 2, 4, 2);
  rbJournalAll_ = ModeButton(QStringLiteral("Показывать все"), {}, {}, this);
  rbJournalEvents_ = ModeButton(QStringLiteral("Только события"),
                                QStringLiteral("Показать только события"), Qt::blue, this);
  rbJournalStop_ = ModeButton(QStringLiteral("Остановы"),
                              QStringLiteral("Показать только остановы двигателя"), Qt::red, this);
  rbJournalAll_->setChecked(true);
  // QButtonGroup is exclusive, so a change of mode toggles two buttons. The handler refills only
  // for the button becoming checked, which gives one Refill per change.
  auto* modes = new QButtonGroup(this);
  for (QRadioButton* b : {rbJournalAll_, rbJournalEvents_, rbJournalStop_}) {
    modes->addButton(b);
    bar->addWidget(b);
  }
  connect(modes, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool checked) {
    if (checked) Refill();
  });
  bar->addSpacing(16);
  btFullCollapse_ = ToolButton(QStyle::SP_ArrowUp, QStringLiteral("Свернуть все"), this);
  btFullExpand_ = ToolButton(QStyle::SP_ArrowDown, QStringLiteral("Развернуть все"), this);
  connect(btFullCollapse_, &QToolButton::clicked, tree_, &TFlatTreeView::CollapseAllRows);
  connect(btFullExpand_, &QToolButton::clicked, tree_, &TFlatTreeView::ExpandAllRows);
  bar->addWidget(btFullCollapse_);
  bar->addWidget(btFullExpand_);
  bar->addStretch();
  edSearch_ = new QLineEdit(this);
  edSearch_->setPlaceholderText(QStringLiteral("Поиск (Ctrl+F)"));
  edSearch_->setToolTip(
      QStringLiteral("Показать только события и значения с этим текстом (F3 — следующее, "
                     "Shift+F3 — предыдущее, Esc — показать все)"));
  edSearch_->setClearButtonEnabled(true);
  edSearch_->setMinimumWidth(220);
  lbFound_ = new QLabel(this);
  bar->addWidget(edSearch_);
  bar->addWidget(lbFound_);
  // Typing restarts a short pause; the search runs when the typing stops.
  searchTimer_ = new QTimer(this);
  searchTimer_->setSingleShot(true);
  searchTimer_->setInterval(200);
  connect(searchTimer_, &QTimer::timeout, this, &TFrameJournal::RunSearch);
  // textEdited fires only on the user's typing, not on clear() or setText, so code that changes
  // the field calls RunSearch itself, as Escape does.
  connect(edSearch_, &QLineEdit::textEdited, searchTimer_, qOverload<>(&QTimer::start));
  // Each shortcut acts only while focus is in this page or its children, so other pages keep these
  // keys.
  const auto shortcut = [this](QKeySequence keys, auto slot) {
    auto* s = new QShortcut(keys, this);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, slot);
    return s;
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] {
    edSearch_->setFocus(Qt::ShortcutFocusReason);
    edSearch_->selectAll();
  });
  shortcut(QKeySequence(Qt::Key_F3), [this] { StepMatch(1); });
  shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { StepMatch(-1); });
  // Escape is taken only while there is a search to clear.
  QShortcut* escape = shortcut(QKeySequence(Qt::Key_Escape), [this] {
    edSearch_->clear();
    RunSearch();
  });
  escape->setEnabled(false);
  // textChanged also follows clear(), so Escape is disabled again as soon as the field is empty.
  connect(edSearch_, &QLineEdit::textChanged, escape,
          [escape](const QString& text) { escape->setEnabled(!text.isEmpty()); });

  // The selection model exists only after setModel, so the currentChanged connection must come
  // after it; it keeps the "N из M" label on the current line.
  tree_->setModel(model_);
  connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { ShowFound(); });
  tree_->setItemDelegate(new TJournalDelegate(tree_));
  // Uniform heights let the view size the lines without asking each one, which matters with many
  // value lines.
  tree_->setUniformRowHeights(true);
  tree_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  tree_->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree_->setAllColumnsShowFocus(true);
  tree_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  tree_->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  QPalette p = tree_->palette();
  p.setColor(QPalette::Base, kBackground);
  tree_->setPalette(p);
  QHeaderView* header = tree_->header();
  header->setStretchLastSection(false);
  header->setSectionsMovable(false);
  header->setSectionsClickable(true);
  // The indicator only shows the order. Sorting is not enabled, so the tree never sorts; Refill
  // builds the rows in order_.
  header->setSortIndicatorShown(true);
  header->setSortIndicator(0, Qt::AscendingOrder);
  connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
    if (section == 0) {
      ToggleOrder();
    } else {
      // Only the time column orders the rows; put its mark back.
      ApplyColumns();
    }
  });
  // A width the user drags is kept for this layout of columns.
  connect(header, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    // Ignored while the code resizes (applyingColumns_), while the tree is cleared, and for
    // sections outside the stored layout.
    if (applyingColumns_ || model_->Cleared() || section < 0) return;
    if (static_cast<size_t>(section) < widths_.size()) widths_[static_cast<size_t>(section)] = size;
  });
  // The names span the columns, so a horizontal scroll repaints the whole tree.
  connect(tree_->horizontalScrollBar(), &QScrollBar::valueChanged, tree_->viewport(),
          qOverload<>(&QWidget::update));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addLayout(bar);
  layout->addWidget(tree_);
}

// The bounds are only stored here; they take effect at the next Refill.
void TFrameJournal::SetFragment(const std::string& lower, const std::string& upper) {
  lower_ = std::string(Trim(lower));
  upper_ = std::string(Trim(upper));
}

TJournalMode TFrameJournal::Mode() const {
  if (rbJournalEvents_->isChecked()) return TJournalMode::kEvents;
  if (rbJournalStop_->isChecked()) return TJournalMode::kStops;
  return TJournalMode::kAll;
}

// Checking a button that is already checked emits nothing, so choosing the current mode doesn't
// refill.
void TFrameJournal::SetMode(TJournalMode mode) {
  QRadioButton* b = mode == TJournalMode::kEvents  ? rbJournalEvents_
                    : mode == TJournalMode::kStops ? rbJournalStop_
                                                   : rbJournalAll_;
  b->setChecked(true);
}

void TFrameJournal::ToggleOrder() {
  order_ = order_ == TJournalOrder::kNewestFirst ? TJournalOrder::kOldestFirst
                                                 : TJournalOrder::kNewestFirst;
  Refill();
}

int TFrameJournal::FocusedRow() const {
  return model_->RowOf(tree_->currentIndex());
}

// Raising the generation stops a search running in slices. applyingColumns_ keeps the cleared
// model's header reset out of widths_, and ApplyColumns then gives the empty tree's column 0 its
// 150 pixels.
void TFrameJournal::ClearTree() {
  ++searchGeneration_;
  found_ = -1;
  lbFound_->clear();
  applyingColumns_ = true;
  model_->Clear();
  applyingColumns_ = false;
  ApplyColumns();
}

void TFrameJournal::ApplyColumns() {
  QHeaderView* header = tree_->header();
  applyingColumns_ = true;
  if (!model_->Cleared()) {
    // The layout's width, or the caption's in the header's font when that is wider.
    const auto& columns = model_->Rows().Columns();
    // A new layout starts from these; the same layout keeps what the user made of them.
    std::vector<std::string> layout;
    for (const TJournalColumn& c : columns) layout.push_back(c.caption);
    if (layout != layout_) {
      layout_ = std::move(layout);
      widths_.clear();
      for (size_t i = 0; i < columns.size(); ++i) {
        widths_.push_back(std::max(columns[i].width, CaptionWidth(header, static_cast<int>(i))));
      }
    }
    // The stored widths are reapplied on every call, whether or not the layout changed.
    for (size_t i = 0; i < widths_.size(); ++i) {
      header->resizeSection(static_cast<int>(i), widths_[i]);
    }
  } else {
    header->resizeSection(0, 150);
  }
  applyingColumns_ = false;
  // Newest first shows the mark pointing down; Qt draws that mark for its ascending order.
  header->setSortIndicator(
      0, order_ == TJournalOrder::kNewestFirst ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TFrameJournal::Refill() {
  TEventKey key;
  uint32_t code = 0;
  bool remembered = false;
  // The focused event is remembered by Key and Code rather than by pointer, because clearing and
  // rebuilding replace the rows. With no rows there is nothing to remember and nothing to clear.
  if (model_->Rows().Count() > 0) {
    if (const TEventData* r = model_->Rows().Record(FocusedRow())) {
      key = r->Key;
      code = r->Code;
      remembered = true;
    }
    ClearTree();
  }
  // Events with values are shown open (the model's own state). The rebuilt model resets
  // the header; that is no width the user chose.
  applyingColumns_ = true;
  ++searchGeneration_;
  model_->Build(ctx_, Mode(), order_, lower_, upper_);
  applyingColumns_ = false;
  ApplyColumns();
  tree_->show();
  tree_->setFocus();
  // An event found again is made current with five lines above it; otherwise the first row becomes
  // current and the view only scrolls to it.
  const int found = remembered ? model_->Rows().SeekNode(key, code) : -1;
  FocusRow(found >= 0 ? found : 0, found >= 0);
  // A search left in the field is run again, so the new rows are filtered by it too.
  if (!edSearch_->text().isEmpty()) RunSearch();
}

void TFrameJournal::RunSearch() {
  // Stopping the timer keeps a pending typed search from running again after this direct call.
  searchTimer_->stop();
  // The generation is raised even when the tree is cleared, so an older search in progress stops
  // either way.
  const int generation = ++searchGeneration_;
  if (model_->Cleared()) return;
  const std::string needle = FoldText(edSearch_->text().toStdString());
  const TJournalRows& rows = model_->Rows();
  std::vector<int> found;
  if (!needle.empty()) {
    // A slice at a time, letting the window live between slices; a newer search or a
    // rebuild of the rows abandons this one.
    constexpr int kSlice = 20000;
    // Example with 50000 built rows: the slices 0..20000 and 20000..40000 are each followed by a
    // label of 40% and then 80% and a processEvents, and the slice 40000..60000 ends the loop.
    // 100LL keeps the product from overflowing int. During processEvents a newer search or a
    // Refill can raise searchGeneration_, and this search then returns without touching the model.
    const int total = rows.BuiltCount();
    for (int from = 0; from < total; from += kSlice) {
      rows.MatchRows(needle, from, from + kSlice, found);
      if (from + kSlice >= total) break;
      lbFound_->setText(QStringLiteral("Поиск… %1%").arg((from + kSlice) * 100LL / total));
      QCoreApplication::processEvents();
      if (generation != searchGeneration_) return;
    }
  }
  // The current event stays current when it is still shown.
  const TEventData* current = rows.Record(FocusedRow());
  const TEventKey key = current ? current->Key : TEventKey();
  const uint32_t code = current ? current->Code : 0;
  // applyingColumns_ keeps any header resize caused by the model's change out of widths_;
  // ApplyColumns then restores the widths.
  applyingColumns_ = true;
  if (needle.empty()) {
    model_->ShowAll();
    found_ = -1;
  } else {
    model_->ShowOnly(found);
    found_ = static_cast<int>(found.size());
  }
  applyingColumns_ = false;
  ApplyColumns();
  // When the event is not among the rows now shown, the first row becomes current.
  const int row = current ? model_->Rows().SeekNode(key, code) : -1;
  FocusRow(row >= 0 ? row : 0, false);
  ShowFound();
}

// The count uses the current line's row plus one, the rows shown being the matches: row 2 of 171
// reads "3 из 171". With no current line it reads 1.
void TFrameJournal::ShowFound() {
  if (found_ < 0) {
    lbFound_->clear();
  } else if (found_ == 0) {
    lbFound_->setText(QStringLiteral("Не найдено"));
  } else {
    lbFound_->setText(QStringLiteral("%1 из %2").arg(std::max(FocusedRow(), 0) + 1).arg(found_));
  }
}

// Wraps round both ends: with 5 rows, row 0 and step -1 give ((-1 % 5) + 5) % 5 = 4, and row 4
// with step 1 gives 0. With no current line it goes to row 0, and it does nothing while the field
// is empty.
void TFrameJournal::StepMatch(int step) {
  const int count = model_->Rows().Count();
  if (count == 0 || edSearch_->text().isEmpty()) return;
  const int row = FocusedRow();
  FocusRow(row < 0 ? 0 : ((row + step) % count + count) % count, false);
}

// A linear search by pointer over the rows shown; a record not among them returns false.
bool TFrameJournal::SelectRecord(const TEventData* record) {
  const TJournalRows& rows = model_->Rows();
  for (int row = 0; row < rows.Count(); ++row) {
    if (rows.Record(row) != record) continue;
    FocusRow(row, true);
    return true;
  }
  return false;
}

// An invalid index (a row out of range, such as row 0 of an empty tree) leaves the current line
// alone. With fiveAbove the row is first put at the top, then the bar moves up 5 steps. The
// vertical scroll mode is per item, so that leaves five lines above it, or fewer near the top
// where the value stops at the minimum.
void TFrameJournal::FocusRow(int row, bool fiveAbove) {
  const QModelIndex index = model_->RowIndex(row);
  if (!index.isValid()) return;
  tree_->setCurrentIndex(index);
  if (fiveAbove) {
    tree_->scrollTo(index, QAbstractItemView::PositionAtTop);
    QScrollBar* bar = tree_->verticalScrollBar();
    bar->setValue(bar->value() - 5);
  } else {
    tree_->scrollTo(index);
  }
}

}  // namespace kalmet::shell
