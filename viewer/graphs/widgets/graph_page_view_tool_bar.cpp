// The graph page's tool bar: the fixed controls (period menu, fitting, tracker, zoom, bar
// and mark toggles) and those rebuilt with each fill (chart check boxes, series toggles,
// the measurement chart's series check boxes).
#include <QActionGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

#include "chart_view.h"
#include "graph_page_view.h"
#include "graphs/custom_graph_data.h"

namespace kalmet::graphs {
namespace {

// Ctrl+Up and Ctrl+Down halve and double the time window.
constexpr double kKeyZoom = 0.5;

}  // namespace

void TGraphPageView::BuildFixedToolBar() {
  const auto periods = info_.Periods;
  // A period with a null Caption becomes a separator. The actions share one QActionGroup,
  // exclusive by default, so one period stays checked. Amount is stored as the action's data so
  // that Period can check the matching entry when the period is set from elsewhere.
  if (!periods.empty()) {
    periodMenu_ = new QMenu(this);
    auto* group = new QActionGroup(this);
    for (const TPeriodInfo& p : periods) {
      if (!p.Caption) {
        periodMenu_->addSeparator();
        continue;
      }
      QAction* a = periodMenu_->addAction(QString::fromUtf8(p.Caption));
      a->setCheckable(true);
      a->setData(p.Amount);
      group->addAction(a);
      connect(a, &QAction::triggered, this, [this, amount = p.Amount] { Period(amount); });
    }
    auto* b = new QToolButton(toolBar_);
    b->setText(QStringLiteral("Период"));
    b->setToolTip(QStringLiteral("Показать период"));
    b->setMenu(periodMenu_);
    b->setPopupMode(QToolButton::InstantPopup);
    toolBar_->addWidget(b);
  }
  if (info_.EventControls) {
    wholeButton_ = new QToolButton(toolBar_);
    wholeButton_->setObjectName(QStringLiteral("WholeFitButton"));
    wholeButton_->setText(QStringLiteral("По всему графику"));
    wholeButton_->setToolTip(QStringLiteral("Выровнять по вертикали (по всему графику)"));
    wholeButton_->setCheckable(true);
    toolBar_->addWidget(wholeButton_);
    // clicked, unlike toggled, fires only on the user's click, so a setChecked from code does not
    // refit. Switching on also refits to the whole graph at once; switching off only changes the
    // mode that the next zoom uses.
    connect(wholeButton_, &QToolButton::clicked, this, [this](bool on) {
      SetWholeFit(on);
      if (on) AlignWhole();
      emit WholeFitToggled(on);
    });
  }
  if (info_.TimePanel) {
    title_ = new QLabel(toolBar_);
    title_->setObjectName(QStringLiteral("StartTimeLabel"));
    title_->setMinimumWidth(150);
    title_->setAlignment(Qt::AlignCenter);
    title_->setFrameShape(QFrame::StyledPanel);
    toolBar_->addWidget(title_);
  }
  // The tracker, on by default.
  crossButton_ = new QToolButton(toolBar_);
  crossButton_->setObjectName(QStringLiteral("CrossButton"));
  crossButton_->setText(QStringLiteral("Перекрестье"));
  crossButton_->setToolTip(QStringLiteral("Значения всех графиков под указателем мыши"));
  crossButton_->setCheckable(true);
  // Checked before connecting, so the initial state does not call SetCrossActive or emit
  // CrossToggled.
  crossButton_->setChecked(true);
  toolBar_->addWidget(crossButton_);
  connect(crossButton_, &QToolButton::toggled, this, [this](bool on) {
    SetCrossActive(on);
    emit CrossToggled(on);
  });
  // Zoom in time about the centre, also by keys; the wheel zooms about the mouse.
  const auto zoomButton = [this](const char* name, const QString& text, const QString& hint,
                                 QKeySequence key, double factor) {
    auto* b = new QToolButton(toolBar_);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(hint + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) +
                  QStringLiteral(", колесо мыши)"));
    toolBar_->addWidget(b);
    connect(b, &QToolButton::clicked, this, [this, factor] { ZoomCentre(factor); });
    auto* s = new QShortcut(key, this);
    s->setContext(Qt::WidgetWithChildrenShortcut);
    connect(s, &QShortcut::activated, this, [this, factor] { ZoomCentre(factor); });
    return b;
  };
  zoomIn_ = zoomButton("ZoomIn", QStringLiteral("+"), QStringLiteral("Увеличить по времени"),
                       QKeySequence(Qt::CTRL | Qt::Key_Up), kKeyZoom);
  // 1 / 0.5 = 2, so Ctrl+Down doubles the window width, the opposite of Ctrl+Up.
  zoomOut_ = zoomButton("ZoomOut", QStringLiteral("−"), QStringLiteral("Уменьшить по времени"),
                        QKeySequence(Qt::CTRL | Qt::Key_Down), 1 / kKeyZoom);
  if (info_.EventControls) {
    // Sets the initial state before connecting, so building the bar does not call apply.
    auto toggle = [this](const char* text, const char* hint, bool on, auto apply) {
      auto* b = new QToolButton(toolBar_);
      b->setText(QString::fromUtf8(text));
      b->setToolTip(QString::fromUtf8(hint));
      b->setCheckable(true);
      b->setChecked(on);
      toolBar_->addWidget(b);
      connect(b, &QToolButton::toggled, this, apply);
      return b;
    };
    toolBar_->addSeparator();
    toggle("Пуск/Стоп", "Линии пусков и остановов двигателя", false, [this](bool on) {
      // Each bar toggle passes the remembered state of the other, so switching one toggle leaves
      // the other unchanged.
      SetBarsShown(on, barsOnOff_);
    })->setObjectName(QStringLiteral("BarsStartStop"));
    toggle("Вкл/Откл", "Линии включения и отключения питания станции", false, [this](bool on) {
      SetBarsShown(barsStartStop_, on);
    })->setObjectName(QStringLiteral("BarsOnOff"));
    toolBar_->addSeparator();
    const char* names[3] = {"MarksOther", "MarksStartStop", "MarksOnOff"};
    const char* texts[3] = {"События", "Пуски", "Питание"};
    const char* hints[3] = {"Отметки прочих событий", "Отметки пусков и остановов",
                            "Отметки включения и отключения питания"};
    // Index k follows the order of names, texts and hints; each toggle copies markKinds_, changes
    // one entry and passes the whole array.
    for (int k = 0; k < 3; ++k) {
      toggle(texts[k], hints[k], true, [this, k](bool on) {
        auto kinds = markKinds_;
        kinds[k] = on;
        SetMarkKinds(kinds);
      })->setObjectName(QString::fromLatin1(names[k]));
    }
  }
  toolBar_->addSeparator();
}

void TGraphPageView::BuildToolBar() {
  if (info_.SeriesBoxes) {
    // The 27 boxes are the same for every session.
    if (!seriesBoxes_.empty()) return;
    chartBar_->hide();
    // 27 check boxes in three rows above the chart.
    delete seriesPanel_->layout();
    auto* grid = new QGridLayout(seriesPanel_);
    grid->setContentsMargins(4, 0, 4, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(0);
    for (int i = 0; i < kMeasurementValues; ++i) {
      const TMeasurementInfo& value = MeasurementValues()[static_cast<std::size_t>(i)];
      auto* box = new QCheckBox(QString::fromUtf8(value.Title), seriesPanel_);
      box->setObjectName(QString::fromLatin1(value.BoxName));
      box->setToolTip(QString::fromUtf8(value.Hint));
      // Nine boxes per row: box 10 lands in row 1, column 1.
      grid->addWidget(box, i / 9, i % 9);
      connect(box, &QCheckBox::clicked, this, [this, i](bool on) { SetCommonSeries(i, on); });
      seriesBoxes_.push_back(box);
    }
    seriesPanel_->show();
    return;
  }
  // deleteLater lets a box that is still handling its click finish before it is deleted.
  for (QWidget* w : toolWidgets_) w->deleteLater();
  toolWidgets_.clear();
  // clear() only takes the actions off the bar: those that addWidget made would pile up,
  // one per box and button of every open.
  for (QAction* a : chartBar_->actions()) a->deleteLater();
  chartBar_->clear();
  chartBoxes_.clear();
  auto add = [this](QWidget* w) {
    chartBar_->addWidget(w);
    toolWidgets_.push_back(w);
  };
  for (std::size_t i = 0; i < charts_.size(); ++i) {
    const TChart& chart = charts_[i]->Chart();
    const bool custom = chart.Name == kCustomChart;
    auto* box = new QCheckBox(TableCaption(chart.Name), chartBar_);
    box->setObjectName(QString::fromStdString("cb" + chart.Name));
    box->setChecked(chart.Shown);
    // The custom chart's box is never put on the bar. It is still kept in toolWidgets_ so the next
    // rebuild deletes it, and in chartBoxes_ so that box i stays the box of chart i.
    box->setVisible(!custom);
    if (!custom)
      add(box);
    else
      toolWidgets_.push_back(box);
    connect(box, &QCheckBox::clicked, this,
            [this, i](bool on) { ShowChart(static_cast<int>(i), on); });
    chartBoxes_.push_back(box);
    // Series toggles of this chart, their text in the series' colour.
    int data = 0;
    for (const TSeries& s : chart.Series) data += s.Role == TSeriesRole::Data;
    // Toggles appear only for charts with two or more data series; series of other roles get none.
    if (data < 2) continue;
    for (std::size_t s = 0; s < chart.Series.size(); ++s) {
      const TSeries& series = chart.Series[s];
      if (series.Role != TSeriesRole::Data) continue;
      auto* b = new QToolButton(chartBar_);
      b->setObjectName(QString::fromStdString("bt" + series.Name));
      b->setText(QString::fromStdString(series.Title).trimmed());
      b->setToolTip(QString::fromStdString(series.Name));
      b->setCheckable(true);
      // Checked before connecting, so building the bar does not call SetSeriesActive.
      b->setChecked(series.Active);
      QPalette p = b->palette();
      p.setColor(QPalette::ButtonText, SeriesColour(series.Color));
      b->setPalette(p);
      add(b);
      connect(b, &QToolButton::toggled, this, [this, i, s](bool on) {
        SetSeriesActive(static_cast<int>(i), static_cast<int>(s), on);
      });
    }
  }
}

}  // namespace kalmet::graphs
