/*
 * Builds the pie page: a two-button radio group above a TPieChart. Fill reads the title from the
 * engine's context into title_, then FillKind builds the pie of the checked kind and hands it to
 * the chart. A radio click reruns only FillKind, which reuses the stored title. Clear drops both
 * title and slices but keeps the kind.
 */
#include "pie_page.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "engine.h"
#include "pie_chart.h"

namespace kalmet::shell {

TPiePage::TPiePage(TEngine& engine, QWidget* parent)
    : QWidget(parent),
      engine_(engine),
      rgPie_(new QButtonGroup(this)),
      chart_(new TPieChart(this)) {
  auto* box = new QGroupBox(this);
  box->setObjectName(QStringLiteral("rgPie"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(8, 4, 8, 4);
  const char* const items[] = {"Время работы/простоя", "Причины отключений"};
  // Ids 0 and 1 are what Kind() reads back: 1 is Stops, anything else Work.
  for (int i = 0; i < 2; ++i) {
    auto* button = new QRadioButton(QString::fromUtf8(items[i]), box);
    rgPie_->addButton(button, i);
    row->addWidget(button);
  }
  row->addStretch(1);
  // With the first button checked, Kind() gives Work before any click.
  rgPie_->button(0)->setChecked(true);
  connect(rgPie_, &QButtonGroup::idClicked, this, [this] { FillKind(); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(box);
  layout->addWidget(chart_, 1);
}

graphs::TPieKind TPiePage::Kind() const {
  return rgPie_->checkedId() == 1 ? graphs::TPieKind::Stops : graphs::TPieKind::Work;
}

QRadioButton* TPiePage::KindButton(graphs::TPieKind kind) const {
  return static_cast<QRadioButton*>(rgPie_->button(static_cast<int>(kind)));
}

void TPiePage::SetKind(graphs::TPieKind kind) {
  // setChecked does not emit idClicked, so the pie is refilled here.
  KindButton(kind)->setChecked(true);
  FillKind();
}

void TPiePage::Fill() {
  title_ = graphs::PieTitle(engine_.ctx);
  FillKind();
}

void TPiePage::FillKind() {
  graphs::TPieData pie = graphs::FillPie(Kind(), engine_.ctx, engine_.dicts);
  pie.Title = title_;
  chart_->SetData(std::move(pie));
}

void TPiePage::Clear() {
  // The title goes too: nothing of a previous session stays after a failed open.
  title_.clear();
  graphs::TPieData empty;
  // The empty pie keeps the chosen kind.
  empty.Kind = Kind();
  chart_->SetData(std::move(empty));
}

void SavePieScreenshots(TPiePage& page, const std::function<void(const QString& name)>& shot) {
  const graphs::TPieKind chosen = page.Kind();
  page.SetKind(graphs::TPieKind::Work);
  shot(QStringLiteral("pie_work"));
  page.SetKind(graphs::TPieKind::Stops);
  shot(QStringLiteral("pie_stops"));
  // Choosing the earlier kind again also refills the pie with it.
  page.SetKind(chosen);
}

}  // namespace kalmet::shell
