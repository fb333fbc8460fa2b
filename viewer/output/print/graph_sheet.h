// One printed sheet of a graph page: the header line centred on top, then each visible
// chart in its slot (the sheet's height shared equally, 3 % margins all round), drawn
// with its legend shown and grey axis lines, which are put back as they were after
// (charts go onto the sheet as pictures of about 300 dots an inch). Also a sheet with one picture
// painted as shown on screen (the pie).
#pragma once

#include <QSizeF>
#include <functional>
#include <string>
#include <vector>

#include "print_document.h"

class QCustomPlot;

namespace kalmet::output {

class TGraphSheet : public TPrintDocument {
 public:
  // charts: the page's visible charts, top to bottom; header: the page's title, the
  // start time and the session's names, as printed.
  TGraphSheet(std::vector<QCustomPlot*> charts, std::string header);

  QPageLayout Layout() const override;
  int PageCount() const override { return 1; }
  void PaintPage(QPainter& painter, int page) override;

  const std::string& Header() const { return header_; }
  // The header of a graph page: title + start time + ",  Месторождение: " ... .
  static std::string HeaderText(const std::string& title, const std::string& startTime,
                                const std::string& field, const std::string& cluster,
                                const std::string& well);

 private:
  std::vector<QCustomPlot*> charts_;
  std::string header_;
};

class TPaintedSheet : public TPrintDocument {
 public:
  using TPaint = std::function<void(QPainter& painter, const QRectF& rect)>;
  // shown: the picture's size on screen, whose proportions the sheet keeps.
  TPaintedSheet(QSizeF shown, TPaint paint) : shown_(shown), paint_(std::move(paint)) {}

  QPageLayout Layout() const override;
  int PageCount() const override { return 1; }
  void PaintPage(QPainter& painter, int page) override;

 private:
  QSizeF shown_;
  TPaint paint_;
};

}  // namespace kalmet::output
