// One printed sheet of a graph page: the header line centred on top, the footer (file,
// print date, "стр. N из M") at the bottom, and between them each visible chart in its
// slot (the height shared equally, 3 % margins at the sides) with its legend beside the
// plot, never over it. Charts are drawn as vectors (selectable, sharp text in a PDF or
// SVG) when the painter is QCustomPlot's, as pictures of about 300 dots an inch otherwise;
// grey axis lines while printing, put back after. Also a sheet with one picture painted as
// shown on screen (the pie), with the same header and footer.
#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "print_document.h"

class QCustomPlot;

namespace kalmet::output {

// One line of a printed legend: a data series' title and its line.
struct TLegendLine {
  QString title;
  QColor color;
  bool dashed = false;
};

class TGraphSheet : public TPrintDocument {
 public:
  // charts: the page's visible charts, top to bottom; header: the page's title, the
  // start time and the session's names, as printed.
  TGraphSheet(std::vector<QCustomPlot*> charts, std::string header);

  // The legend of each chart, parallel to the charts (the data series shown, as the page
  // titles them). Without it a chart's legend lists its visible named graphs with data.
  void SetLegends(std::vector<std::vector<TLegendLine>> legends) { legends_ = std::move(legends); }
  void SetFooter(TSheetFooter footer) { footer_ = std::move(footer); }

  QPageLayout Layout() const override;
  int PageCount() const override { return 1; }
  void PaintPage(QPainter& painter, int page) override;

  const std::string& Header() const { return header_; }
  // The header of a graph page: title + start time + ",  Месторождение: " ... .
  static std::string HeaderText(const std::string& title, const std::string& startTime,
                                const std::string& field, const std::string& cluster,
                                const std::string& well);

 private:
  std::vector<TLegendLine> LegendOf(size_t chart) const;

  std::vector<QCustomPlot*> charts_;
  std::string header_;
  std::vector<std::vector<TLegendLine>> legends_;
  TSheetFooter footer_;
};

class TPaintedSheet : public TPrintDocument {
 public:
  using TPaint = std::function<void(QPainter& painter, const QRectF& rect)>;
  // shown: the picture's size on screen, whose proportions the sheet keeps; header (may be
  // empty): the line above the picture.
  TPaintedSheet(QSizeF shown, TPaint paint, std::string header = {})
      : shown_(shown), paint_(std::move(paint)), header_(std::move(header)) {}
  void SetFooter(TSheetFooter footer) { footer_ = std::move(footer); }

  QPageLayout Layout() const override;
  int PageCount() const override { return 1; }
  void PaintPage(QPainter& painter, int page) override;

 private:
  QSizeF shown_;
  TPaint paint_;
  std::string header_;
  TSheetFooter footer_;
};

}  // namespace kalmet::output
