// The "Диаграмма" page: the radio group of the two kinds above the pie. The chosen kind
// stays across opens; the page is refilled after each open and on each choice.
#pragma once

#include <QWidget>
#include <functional>

#include "graphs/pie_data.h"

class QButtonGroup;
class QRadioButton;

namespace kalmet {
class TEngine;
}

namespace kalmet::shell {

class TPieChart;

class TPiePage : public QWidget {
  Q_OBJECT

 public:
  explicit TPiePage(TEngine& engine, QWidget* parent = nullptr);

  // After an open: the title from the start counter, then the chosen kind.
  void Fill();
  // The pie of the chosen kind (the radio group's click).
  void FillKind();
  // Removes the slices.
  void Clear();

  graphs::TPieKind Kind() const;
  // Chooses a kind as a click on the radio group does.
  void SetKind(graphs::TPieKind kind);

  TPieChart* Chart() const { return chart_; }
  QRadioButton* KindButton(graphs::TPieKind kind) const;

 private:
  TEngine& engine_;
  QButtonGroup* rgPie_;
  TPieChart* chart_;
  std::string title_;
};

// Shows each kind in turn and lets shot save the window as "pie_work" and "pie_stops";
// the kind chosen before is chosen again.
void SavePieScreenshots(TPiePage& page, const std::function<void(const QString& name)>& shot);

}  // namespace kalmet::shell
