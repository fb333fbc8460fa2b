// The charts and series of each graph page before any data: names, titles, colours and the
// bar, power and points series every channel chart carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "graphs/page_model.h"

namespace kalmet::graphs {

// Colours, 0xRRGGBB.
inline constexpr uint32_t kRed = 0xFF0000, kGreen = 0x008000, kBlue = 0x0000FF, kLime = 0x00FF00,
                          kTeal = 0x008080, kBrown = 0x804000, kYellow = 0xFFFF00;

struct TArchiveChart {
  struct {
    const char* name;
    const char* title;
    uint32_t color;
    int slot;
  } series[3];
};

// The series of the archive charts, in the page order of the charts, titled as the page
// names them; Custom is filled (and titled) by the custom graph data.
inline constexpr TArchiveChart kArchiveCharts[] = {
    {{{"Uab", "Uab", kRed, 1}, {"Ubc", "Ubc", kGreen, 2}, {"Uca", "Uca", kBlue, 3}}},
    {{{"Ia", "Ia ", kRed, 4}, {"Ib", "Ib ", kGreen, 5}, {"Ic", "Ic ", kBlue, 6}}},
    {{{"Cos", "Cos", kGreen, 7}}},
    {{{"T", "Tдв", kGreen, 12}}},
    {{{"P", "Pдв", kGreen, 13}}},
    {{{"R", "Rиз", kGreen, 8}}},
    {{{"Freq", "Fout", kGreen, 11}}},
    {{{"Custom", "Custom", kBlue, 0}}},
    {{{"Zagr", "Загр.", kGreen, 9}}},
    {{{"Uout", "Uвых", kGreen, 10}}},
    {{{"VibraXY", "Виб.XY", kRed, 14}, {"VibraZ", "Виб.Z", kBlue, 15}}},
};
inline constexpr size_t kArchiveCustom = 7;

// A data series, active and without points.
TSeries DataSeries(std::string name, std::string title, uint32_t color);

// Start, Stop, On, Off and Points after a chart's data series. The bar series start
// inactive (their toggles are up); the Points series is made active on the bottom chart.
void AddAuxSeries(TChart& chart, const std::string& prefix);

// The first series of the chart in that role; nullptr when it has none.
TSeries* AuxSeries(TChart& chart, TSeriesRole role);

// The empty pages, charts in page order.
TPageModel FiveLayout();
TPageModel ArchiveLayout(int protocol);
TPageModel HourLayout();
TPageModel StartLayout();
TPageModel CommonLayout();

}  // namespace kalmet::graphs
