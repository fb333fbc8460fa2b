// The routing tables against the dictionary shipped in the program folder.
#include "parsers/parser_routes.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>

#include "dictionaries/dictionaries.h"
#include "journal/parser_ver2.h"
#include "session/session_context.h"
#include "session/stream_session.h"

namespace kalmet {
namespace {

// Every variable a session's data is taken from is described: the rows of both tables,
// the readers' own variables and those of the version-2 journal image.
TEST(ParserRoutes, EveryRoutedVariableIsDescribed) {
  SessionContext ctx;
  ctx.SetProgramFolder(KALMET_PROGRAM_DIR);
  TDictionaries dicts;
  ASSERT_TRUE(LoadDictionaries(ctx, dicts));
  std::set<int32_t> ids(std::begin(kSessionVariables), std::end(kSessionVariables));
  for (const auto routes : {RoutesVer0(), RoutesVer1()}) {
    for (const TParserRoute& route : routes) ids.insert(route.Id);
  }
  ids.insert(TParserVer2::kDescriptorId);
  // The pieces of the journal image in the sessions the controllers write.
  for (int32_t id = 16400; id < 16432; ++id) ids.insert(id);
  // The setup grids show the software version in the row of variable 1021.
  ids.insert(1021);
  for (const int32_t id : ids) EXPECT_NE(dicts.Dictionary->GetDict(id), nullptr) << id;
  EXPECT_GT(ids.size(), 90u);
}

}  // namespace
}  // namespace kalmet
