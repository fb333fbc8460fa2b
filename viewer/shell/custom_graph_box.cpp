/*
 * A combo box over the custom-graph vocabulary in which index 0 stands for no graph. Load refills
 * it without emitting index changes, and ChosenGraph maps the current index back to the
 * vocabulary's item.
 */
#include "custom_graph_box.h"

#include "dictionaries/voc_custom_graphs.h"

namespace kalmet::shell {

TCustomGraphBox::TCustomGraphBox(QWidget* parent) : QComboBox(parent) {
  setObjectName(QStringLiteral("cbCustomGraph"));
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setToolTip(QStringLiteral("График по событиям журнала"));
  Load(nullptr);
  connect(this, &QComboBox::activated, this, [this] { emit Chosen(); });
}

void TCustomGraphBox::Load(const TVocCustomGraphs* graphs) {
  graphs_ = graphs;
  // Blocking signals keeps clear() and setCurrentIndex from emitting index changes while the list
  // is rebuilt.
  const QSignalBlocker block(this);
  clear();
  if (graphs) {
    for (const auto& item : graphs->Items()) addItem(QString::fromStdString(item.Text));
  } else {
    addItem(QString::fromUtf8(TVocCustomGraphs::kChooseItem));
  }
  setCurrentIndex(0);
}

const TCustomGraph* TCustomGraphBox::ChosenGraph() const {
  const int i = currentIndex();
  // Index 0 and any index past the vocabulary's items give no graph, and so an empty ChosenName.
  if (!graphs_ || i <= 0 || i >= graphs_->Count()) return nullptr;
  return graphs_->Items()[static_cast<size_t>(i)].Graph;
}

std::string TCustomGraphBox::ChosenName() const {
  return ChosenGraph() ? currentText().toStdString() : std::string();
}

}  // namespace kalmet::shell
