/*
 * Shows a TSetupCollection as thirteen tabbed two-column grids and overlays a TSetupComparison on
 * them. TSetupPages owns one TSetupGridModel and QTableView per slot. Reload decides which tabs
 * are visible, puts pages only the other session has into free slots, and hands each model its
 * compared page. TSetupGridDelegate paints the markers and colours the models report, and
 * TSetupCompareBar follows ComparisonChanged to show the other file and the difference count.
 */
#include "setup_pages.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>

#include "dictionaries/setup_collection.h"
#include "qt_text.h"

namespace kalmet::shell {
namespace {

// The colours of a comparison: a changed value, a row only the open session has, a row
// only the other session has.
const QColor kChangedColour(255, 224, 138);
const QColor kOnlyAColour(246, 190, 190);
const QColor kOnlyBColour(190, 230, 180);

}  // namespace

TSetupGridModel::TSetupGridModel(int slot, QObject* parent)
    : QAbstractTableModel(parent), slot_(slot) {}

// Slot 0 is the placeholder and never has a page. Other slots scan the collection for the page
// whose Slot matches, so nothing is cached between reads.
const TSetup* TSetupGridModel::Page() const {
  if (!setups_ || slot_ == 0) return nullptr;
  for (int i = 0; i < setups_->PageCount(); ++i) {
    const TSetup* page = setups_->Page(i);
    if (page && page->Slot() == slot_) return page;
  }
  return nullptr;
}

// An empty reset: the views drop their cached rows and ask rowCount and data again.
void TSetupGridModel::Reload() {
  beginResetModel();
  endResetModel();
}

void TSetupGridModel::SetComparePage(const TSetupComparePage* page, bool onlyDifferences,
                                     const QString& otherName) {
  beginResetModel();
  compare_ = page;
  // shown_ holds indexes into page->Rows, filtered by ShownRows when only differences are wanted;
  // a null page clears the comparison for this slot.
  shown_ = page ? page->ShownRows(onlyDifferences) : std::vector<int>{};
  other_ = otherName;
  endResetModel();
}

const TSetupCompareRow* TSetupGridModel::CompareRow(int row) const {
  if (!compare_ || row < 0 || row >= static_cast<int>(shown_.size())) return nullptr;
  // Grid row 3 with shown_ {0, 4, 7, 9} reads compared row 9.
  return &compare_->Rows[static_cast<size_t>(shown_[static_cast<size_t>(row)])];
}

int TSetupGridModel::PageRow(int row) const {
  if (!compare_) return row;
  const TSetupCompareRow* r = CompareRow(row);
  // Without a comparison, grid rows are the page's own rows; under one, a grid row out of range
  // also gives -1.
  return r ? r->RowA : -1;
}

// Under a comparison with nothing shown, for instance all rows equal and only differences wanted,
// the single row stays empty because CompareRow returns null.
int TSetupGridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid()) return 0;
  // A grid always has its header and at least one (empty) row.
  if (compare_) return std::max<int>(1, static_cast<int>(shown_.size()));
  const TSetup* page = Page();
  // A grid always has its header and at least one (empty) row.
  return page && !page->Grid().empty() ? static_cast<int>(page->Grid().size()) : 1;
}

int TSetupGridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : 2;
}

QVariant TSetupGridModel::data(const QModelIndex& index, int role) const {
  if (compare_) {
    const TSetupCompareRow* r = index.isValid() ? CompareRow(index.row()) : nullptr;
    if (!r) return {};
    const bool value = index.column() == 1;
    switch (role) {
      case Qt::DisplayRole:
        // The value column shows B's value only for rows that B alone has; otherwise it shows A's
        // value, with B's in the tooltip when they differ.
        return Q(!value ? r->Name : r->Mark == TSetupMark::kOnlyB ? r->ValueB : r->ValueA);
      case MarkerRole:
        return r->Mark == TSetupMark::kHeading ? 1 : 0;
      case Qt::BackgroundRole:
        // A changed row colours only its value cell, while rows present in one session alone are
        // coloured across both cells; a row with no row in A counts as B's.
        if (r->Mark == TSetupMark::kChanged && value) return kChangedColour;
        if (r->Mark == TSetupMark::kOnlyA) return kOnlyAColour;
        if (r->Mark == TSetupMark::kOnlyB || r->RowA < 0) return kOnlyBColour;
        return {};
      case Qt::ToolTipRole:
        if (r->Mark == TSetupMark::kChanged) {
          return QStringLiteral("В файле «%1»: %2").arg(other_, Q(r->ValueB));
        }
        if (r->Mark == TSetupMark::kOnlyA) return QStringLiteral("Нет в файле «%1»").arg(other_);
        if (r->RowA < 0) return QStringLiteral("Только в файле «%1»").arg(other_);
        return {};
      default:
        return {};
    }
  }
  const TSetup* page = Page();
  // Without a page, or on the single empty row of an empty grid, the cell is blank.
  if (!page || !index.isValid() || index.row() >= static_cast<int>(page->Grid().size())) {
    return {};
  }
  const TSetupGridRow& row = page->Grid()[static_cast<size_t>(index.row())];
  if (role == Qt::DisplayRole) {
    return QString::fromStdString(index.column() == 0 ? row.Name : row.Value);
  }
  // The grid row's own Marker is returned as it is; the delegate treats 1 as a heading.
  if (role == MarkerRole) return row.Marker;
  return {};
}

QVariant TSetupGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return QString::fromUtf8(section == 0 ? TSetup::kNameHeader : TSetup::kValueHeader);
}

void TSetupGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  const bool selected = option.state & QStyle::State_Selected;
  const bool heading = index.data(TSetupGridModel::MarkerRole).toInt() == 1;
  const QString text = index.data().toString();
  const QVariant mark = index.data(Qt::BackgroundRole);
  painter->save();
  painter->setClipRect(option.rect);
  // Selection wins over a comparison colour, which wins over the base colour.
  painter->fillRect(option.rect, selected         ? option.palette.brush(QPalette::Highlight)
                                 : mark.isValid() ? QBrush(mark.value<QColor>())
                                                  : option.palette.brush(QPalette::Base));
  QFont font = option.font;
  QColor colour = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
  int left = option.rect.left() + 2;
  // Only the name cell of a heading is styled. For example, a 627-pixel cell and 200-pixel text
  // leave 427 free, so the text starts 213 pixels further right. Wider text shifts it left, and
  // the clip keeps it inside the cell.
  if (heading && index.column() == 0) {
    font.setBold(true);
    colour = selected ? QColor(Qt::white) : QColor(Qt::blue);
    const int free = option.rect.width() - QFontMetrics(font).horizontalAdvance(text);
    left += free / 2;
  }
  painter->setFont(font);
  painter->setPen(colour);
  painter->drawText(
      QRect(left, option.rect.top() + 2, option.rect.right() - left, option.rect.height() - 2),
      Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
  painter->restore();
}

TSetupPages::TSetupPages(QWidget* parent) : QTabWidget(parent) {
  for (int slot = 0; slot < kSlots; ++slot) {
    auto* model = new TSetupGridModel(slot, this);
    auto* grid = new QTableView(this);
    grid->setModel(model);
    grid->setItemDelegate(new TSetupGridDelegate(grid));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->resizeSection(0, 627);
    grid->horizontalHeader()->resizeSection(1, 98);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Long values (times, texts) get the room the window has beyond the 98 pixels.
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setObjectName(QStringLiteral("SetupGrid%1").arg(slot));
    models_[static_cast<size_t>(slot)] = model;
    grids_[static_cast<size_t>(slot)] = grid;
    addTab(grid, QString::number(slot));
    // Only the placeholder tab 0 starts visible; Reload replaces each slot's number with its page
    // title.
    setTabVisible(slot, slot == 0);
  }
  connect(this, &QTabWidget::currentChanged, this, [this] { pcSetupsChange(); });
}

// Every model gets the same pointer and reads through it on each call, so the collection must stay
// alive until it is replaced here.
void TSetupPages::SetCollection(const TSetupCollection* setups) {
  setups_ = setups;
  for (TSetupGridModel* m : models_) m->SetCollection(setups);
  Reload();
}

void TSetupPages::Reload() {
  // used marks the slots that get a visible tab; compared holds the compared page each slot shows,
  // indexed like the tabs.
  std::array<bool, kSlots> used{};
  std::array<const TSetupComparePage*, kSlots> compared{};
  if (setups_) {
    for (int i = 0; i < setups_->PageCount(); ++i) {
      const TSetup* page = setups_->Page(i);
      // Pages whose slot is outside 1 to 12 get no tab.
      if (!page || page->Slot() < 1 || page->Slot() >= kSlots) continue;
      used[static_cast<size_t>(page->Slot())] = true;
      setTabText(page->Slot(), QString::fromStdString(page->Title()));
      // PageOfA maps the collection's page index i to its compared page.
      if (comparison_) compared[static_cast<size_t>(page->Slot())] = comparison_->PageOfA(i);
    }
  }
  // The pages only the other session has, in the tabs left free.
  leftOut_ = 0;
  if (comparison_) {
    // Pages only B has take the lowest free slots in order: with A in slots 1, 2 and 5, two such
    // pages land in 3 and 4. Any that find no slot are counted in leftOut_.
    int slot = 1;
    for (const TSetupComparePage& page : comparison_->Pages()) {
      if (page.PageA >= 0) continue;
      while (slot < kSlots && used[static_cast<size_t>(slot)]) ++slot;
      if (slot >= kSlots) {
        ++leftOut_;
        continue;
      }
      used[static_cast<size_t>(slot)] = true;
      compared[static_cast<size_t>(slot)] = &page;
      setTabText(slot, Q(page.Title));
    }
  }
  // Only the other file's name, without its folder, goes into the tooltips.
  const QString other = QFileInfo(fileB_).fileName();
  for (int slot = 1; slot < kSlots; ++slot) {
    const TSetupComparePage* page = compared[static_cast<size_t>(slot)];
    models_[static_cast<size_t>(slot)]->SetComparePage(page, onlyDifferences_, other);
    // A tab whose page differs, or that only the other session has, says so.
    tabBar()->setTabTextColor(slot, !page             ? QColor()
                                    : page->PageA < 0 ? QColor(0, 128, 0)
                                    : page->Differs() ? QColor(192, 96, 0)
                                                      : QColor());
  }
  // The placeholder shows only when no slot from 1 to 12 is used and either no collection is set
  // or the collection asks for it.
  const bool placeholder = (!setups_ || setups_->PlaceholderVisible()) &&
                           std::none_of(used.begin() + 1, used.end(), [](bool u) { return u; });
  used[0] = placeholder;
  for (int slot = 0; slot < kSlots; ++slot) {
    models_[static_cast<size_t>(slot)]->Reload();
    // Only real changes: a call that changes nothing clears the tab bar's pending
    // relayout that an earlier call asked for, and a tab shown late gets no room.
    const bool visible = used[static_cast<size_t>(slot)];
    if (isTabVisible(slot) != visible) setTabVisible(slot, visible);
  }
  // When the current tab was hidden, the first used slot becomes current; with no slot used, the
  // current index is left as it is.
  if (!isTabVisible(currentIndex())) {
    for (int slot = 0; slot < kSlots; ++slot) {
      if (used[static_cast<size_t>(slot)]) {
        setCurrentIndex(slot);
        break;
      }
    }
  }
}

QTableView* TSetupPages::ActiveGrid() const {
  const int i = currentIndex();
  return i >= 0 && i < kSlots ? grids_[static_cast<size_t>(i)] : nullptr;
}

void TSetupPages::pcSetupsChange() {
  if (QTableView* grid = ActiveGrid(); grid && isVisible()) grid->setFocus();
}

void TSetupPages::SetComparison(TSetupComparison comparison, const QString& fileA,
                                const QString& fileB) {
  // The comparison is owned here; the models keep pointers into it, handed out by Reload.
  comparison_ = std::make_unique<TSetupComparison>(std::move(comparison));
  fileA_ = fileA;
  fileB_ = fileB;
  Reload();
  // The first page that differs is shown.
  for (int slot = 1; slot < kSlots; ++slot) {
    const TSetupComparePage* page = models_[static_cast<size_t>(slot)]->ComparePage();
    // The first slot from 1 whose visible page differs becomes current; with none, Reload's choice
    // stands.
    if (page && page->Differs() && isTabVisible(slot)) {
      setCurrentIndex(slot);
      break;
    }
  }
  // The compare bar listens to this signal to show or hide itself and refresh its text.
  emit ComparisonChanged();
}

void TSetupPages::ClearComparison() {
  if (!comparison_) return;
  // The models let go of the compared pages before they are freed.
  for (TSetupGridModel* m : models_) m->SetComparePage(nullptr, false, {});
  comparison_.reset();
  fileA_.clear();
  fileB_.clear();
  Reload();
  emit ComparisonChanged();
}

void TSetupPages::SetOnlyDifferences(bool only) {
  if (only == onlyDifferences_) return;
  onlyDifferences_ = only;
  // The flag is kept even without a comparison and applies to the next one; the signal goes out
  // either way.
  if (comparison_) Reload();
  emit ComparisonChanged();
}

TSetupCompareBar::TSetupCompareBar(TSetupPages* pages, QWidget* parent)
    : QWidget(parent), pages_(pages) {
  setObjectName(QStringLiteral("SetupCompareBar"));
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  file_ = new QLabel(this);
  file_->setObjectName(QStringLiteral("CompareFile"));
  file_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Each legend label fills its background with the colour the grids use for that mark.
  auto legend = [this](const QString& text, const QColor& colour) {
    auto* label = new QLabel(text, this);
    label->setAutoFillBackground(true);
    label->setMargin(2);
    QPalette p = label->palette();
    p.setColor(QPalette::Window, colour);
    label->setPalette(p);
    return label;
  };
  QLabel* changed = legend(QStringLiteral("изменено"), kChangedColour);
  QLabel* onlyA = legend(QStringLiteral("нет в сравниваемом файле"), kOnlyAColour);
  QLabel* onlyB = legend(QStringLiteral("только в сравниваемом файле"), kOnlyBColour);
  only_ = new QCheckBox(QStringLiteral("Только различия"), this);
  only_->setObjectName(QStringLiteral("cbOnlyDifferences"));
  auto* close = new QToolButton(this);
  close->setObjectName(QStringLiteral("btCompareClose"));
  close->setText(QStringLiteral("Закрыть сравнение"));
  close->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
  layout->addWidget(file_, 1);
  for (QWidget* w : std::initializer_list<QWidget*>{changed, onlyA, onlyB, only_, close}) {
    layout->addWidget(w);
  }
  // Both controls act on the pages, and the bar updates only through ComparisonChanged.
  connect(only_, &QCheckBox::toggled, pages_, &TSetupPages::SetOnlyDifferences);
  connect(close, &QToolButton::clicked, pages_, &TSetupPages::ClearComparison);
  connect(pages_, &TSetupPages::ComparisonChanged, this, [this] { Update(); });
  Update();
}

void TSetupCompareBar::Update() {
  const TSetupComparison* c = pages_->Comparison();
  setVisible(c != nullptr);
  if (!c) return;
  int differences = 0;
  for (const TSetupComparePage& page : c->Pages()) {
    // Differences are counted over every compared page, including pages left without a tab.
    for (const TSetupCompareRow& row : page.Rows) differences += IsDifference(row.Mark);
  }
  QString text = QStringLiteral("Сравнение с файлом: %1 (различий: %2)")
                     .arg(QDir::toNativeSeparators(pages_->ComparisonFileB()))
                     .arg(differences);
  if (pages_->PagesLeftOut() > 0) {
    text += QStringLiteral("; страниц без вкладки: %1").arg(pages_->PagesLeftOut());
  }
  file_->setText(text);
  // The blocker stops setChecked from firing toggled, which would call SetOnlyDifferences back.
  const QSignalBlocker block(only_);
  only_->setChecked(pages_->OnlyDifferences());
}

}  // namespace kalmet::shell
