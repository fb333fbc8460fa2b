// A graph page's charts as they stand on screen (their sizes, places, legends and axes),
// drawn as vectors into a picture: the window's "Сохранить график…" (PNG, SVG or PDF by the
// extension, at a chosen width, the proportions kept) and "Копировать" (the clipboard).
#pragma once

#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>
#include <vector>

#include "print_document.h"

class QCustomPlot;
class QCPPainter;
class QWidget;

namespace kalmet::output {

class TChartPicture {
 public:
  // charts: the visible charts of `page`, which places them.
  TChartPicture(std::vector<QCustomPlot*> charts, QWidget* page);

  // The size the charts take on screen together.
  QSize Size() const { return size_; }
  // The picture `width` pixels wide.
  QImage Image(int width) const;
  // Writes file as PNG, SVG or PDF by its extension (another: PNG), `width` pixels (SVG
  // and PDF: units of 1/96 inch) wide, whole or not at all. `error` names the file and
  // the cause.
  TPrintOutcome Save(const QString& file, int width, QString* error) const;

 private:
  // Draws the charts at screen size on p, which is scaled as the output needs.
  void Paint(QCPPainter& p) const;

  std::vector<QCustomPlot*> charts_;
  std::vector<QPoint> places_;
  QSize size_;
};

}  // namespace kalmet::output
