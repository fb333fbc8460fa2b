/*
 * Parses protocol-1 sessions by walking the value table from its last position to its first. It
 * decodes the event journal, the work counters and the alarm log itself and hands every other
 * variable to RouteShared. The start graphs are counted once the walk has finished without an
 * exception.
 */
#include "parsers/parser_ver1.h"

#include "graphs/graph_store.h"
#include "journal/alarm_log.h"
#include "parsers/parser_routes.h"
#include "session/session_context.h"

namespace kalmet {

bool TParserVer1::Parsing(SessionContext& ctx) {
  return WalkTable(
      ctx, "TParserVer1", false, [&](const TInputData& value) { return Route(ctx, value); },
      [&] {
        // Without a store no loader met a start graph: there is nothing to count.
        if (ctx.Graphs) ctx.Graphs->Start.CountStartGraphs();
      });
}

bool TParserVer1::Route(SessionContext& ctx, const TInputData& value) {
  const TParserRoute route = RouteVer1(value.Id);
  if (route.Status) ctx.Host.Status(route.Status);
  switch (route.Loader) {
    case TLoader::Journal1Event:
      return journal_.ParsingEvent(ctx, value.Data);
    case TLoader::Journal1Work:
      return journal_.ParsingWork(ctx, route.Kind, value.Data);
    case TLoader::AlarmLog:
      // When ctx.bAlarmLog is false, the alarm-log variable is skipped and counts as success;
      // otherwise the alarm log's parse result is taken.
      return !ctx.bAlarmLog || AlarmLog().ParsingAlarmLog(value.Data, &ctx.Host);
    default:
      return RouteShared(ctx, dicts_, route, value);
  }
}

}  // namespace kalmet
