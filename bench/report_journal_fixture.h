// A generated journal for the output benchmarks: `rows` entries a minute apart, the odd ones
// graph samples with 15 values, the even ones stop events with two value lines (every tenth
// in the stop colour), merged into the session's journal.
#pragma once

#include <memory>

#include "session/conversions.h"
#include "session/session_context.h"

namespace kalmet::bench {

inline void FillReportJournal(SessionContext& ctx, int rows) {
  ctx.iProtocol = 1;
  for (int i = 0; i < rows; ++i) {
    auto e = std::make_unique<TEventData>();
    e->DateTime = 45000 + i / 1440.0;
    e->Key = DateTimeKey(e->DateTime);
    if (i % 2) {
      e->GraphPoint = 1;
      for (int v = 1; v <= 15; ++v) e->SetValue(v, 380.0f + static_cast<float>(i % 7) / 4 + v);
      const TEventKey key = e->Key;
      ctx.slGraph.Add(std::move(key), std::move(e));
    } else {
      e->Name = "Останов по перегрузу";
      e->Color = (i % 10 == 0) ? kStopColor : 0x8000;
      e->ExData.Add(TExData("Источник", "Пульт", {}, "", 1));
      e->ExData.Add(TExData("Ток", "25,1", {}, "А", 2));
      const TEventKey key = e->Key;
      ctx.Journal.Add(std::move(key), std::move(e));
    }
  }
  BuildJournal(ctx);
}

}  // namespace kalmet::bench
