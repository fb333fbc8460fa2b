// kalmet-cli info FILE: what the session is.
#include <iostream>

#include "cli_command.h"
#include "cli_session.h"
#include "engine.h"
#include "exit_codes.h"

namespace kalmet::cli {
namespace {

// WithSession refuses anything but one file and prints the open's failure itself, so the body only
// prints. It writes one "name: value" line per field: the kind is judged from the file name by
// KindOfFile, the slice count comes from the open's result, and the rest comes from the session
// context.
int Run(SessionContext&, const CommandArgs& args) {
  return WithSession(args, [&](TEngine& engine, const OpenResult& r) {
    const SessionContext& ctx = engine.ctx;
    const std::string& file = args.positional[0];
    std::cout << "kind: " << KindName(KindOfFile(file)) << "\n"
              << "protocol: " << ctx.iProtocol << "\n"
              << "version: " << ctx.iVersionMajor << "." << ctx.iVersionMinor << "\n"
              << "software: " << ctx.sSoftwareVersion << "\n"
              << "session-time: " << ctx.sReadoutTime << "\n"
              << "field: " << ctx.sFieldName << "\n"
              << "cluster: " << ctx.sClusterName << "\n"
              << "well: " << ctx.sWellName << "\n"
              << "variables: " << ctx.slInputData.Count() << "\n"
              << "measurement-slices: " << r.measurementSlices << "\n"
              << "journal-events: " << ctx.Journal.Count() << "\n"
              << "graph-samples: " << ctx.slGraph.Count() << "\n"
              << "trace-lines: " << ctx.slTrasser.Count() << "\n"
              << "work-time: " << ctx.Journal.WorkTime << "\n"
              << "idle-time: " << ctx.Journal.IdleTime << "\n"
              << "start-count: " << ctx.Journal.StartCount << "\n";
    // The body has no failing path of its own, so a session that opened exits OK.
    return kExitOk;
  });
}

// The command takes one session file, the registration's default, and no options.
const bool registered =
    RegisterCommand({.name = "info",
                     .synopsis = "info ФАЙЛ",
                     .summary = "вид, протокол, версия, имена и счётчики сеанса",
                     .run = Run});

}  // namespace
}  // namespace kalmet::cli
