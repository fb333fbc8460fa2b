// The combo box of custom graphs on the archive page: "Выбрать..." (no graph), then the
// graphs of "CustomGraph.xml" by name. The choice stays across opens.
#pragma once

#include <QComboBox>
#include <string>

namespace kalmet {
class TVocCustomGraphs;
class TCustomGraph;
}  // namespace kalmet

namespace kalmet::shell {

class TCustomGraphBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TCustomGraphBox(QWidget* parent = nullptr);

  // Lists the vocabulary's items (null: "Выбрать..." alone) and selects the first.
  void Load(const TVocCustomGraphs* graphs);
  // The chosen graph's name, empty for "Выбрать...".
  std::string ChosenName() const;
  const TCustomGraph* ChosenGraph() const;

 signals:
  // The user chose an item (also the one already chosen).
  void Chosen();

 private:
  const TVocCustomGraphs* graphs_ = nullptr;
};

}  // namespace kalmet::shell
