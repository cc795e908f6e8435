/*
 * Checks how a run hands out output names through claimOutput. A RunContext puts a run in place
 * and gathers its log entries, so the tests can see both the name given and the warning about a
 * renaming. Without one, paths come back unchanged and nothing is reserved.
 */
#include "run/environment.h"

#include <gtest/gtest.h>

#include "run_context.h"

using Entries = std::vector<std::string>;

TEST(RunOutputs, ALaterOutputOfAUsedNameGetsTheNextFreeNumber) {
  RunContext context({{"isToshowWarning", "1"}});
  struct Case { const char* asked; const char* given; };
  // The order matters, as the claims add up within one run: essay~2.voc is already taken by the
  // second case when the fourth asks for it.
  const Case cases[] = {
      {"out/essay.voc", "out/essay.voc"},
      {"out/essay.voc", "out/essay~2.voc"},
      {"out/essay.voc", "out/essay~3.voc"},
      {"out/essay~2.voc", "out/essay~2~2.voc"},
      {"out/readme", "out/readme"},
      {"out/readme", "out/readme~2"},
      {"out.d/readme", "out.d/readme"},
      {"out.d/readme", "out.d/readme~2"},  // a dot in the folder is not an extension
      {"out\\a.txt.b.txt", "out\\a.txt.b.txt"},
      {"out\\a.txt.b.txt", "out\\a.txt.b~2.txt"},
      {"out/.voc", "out/.voc"},
      {"out/.voc", "out/~2.voc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(claimOutput(c.asked), c.given);
  }
  // One entry for each of the seven cases whose given name differs from the one asked for.
  EXPECT_EQ(context.entries().size(), 7u);
  EXPECT_EQ(context.entries().front(), "3 warning_output_renamed out/essay~2.voc");
}

TEST(RunOutputs, NamesTheFileSystemTakesForOneAreOne) {
  RunContext context({});
  EXPECT_EQ(claimOutput("out/Essay.voc"), "out/Essay.voc");
#ifdef _WIN32
  EXPECT_EQ(claimOutput("OUT\\essay.VOC"), "OUT\\essay~2.VOC");
#else
  EXPECT_EQ(claimOutput("out/essay.voc"), "out/essay.voc");
#endif
  EXPECT_TRUE(context.entries().empty());  // renamed quietly when warnings are off
}

TEST(RunOutputs, WithoutARunEveryPathIsUsedAsAsked) {
  EXPECT_EQ(claimOutput("a.voc"), "a.voc");
  EXPECT_EQ(claimOutput("a.voc"), "a.voc");
}
