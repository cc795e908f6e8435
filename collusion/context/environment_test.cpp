// The run context's scoped owner, output naming and log helpers.
#include "context/environment.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "base/fileio.h"
#include "context/logging.h"

#include "run_context.h"

using Entries = std::vector<std::string>;

// All cases share one run's outputs, so their order matters: each answer depends on the names
// given before it.
TEST(RunOutputs, ALaterOutputOfAUsedNameGetsTheNextFreeNumber) {
  RunContext context({{"isToshowWarning", "1"}});
  struct Case { const char* asked; const char* given; };
  // The number goes before the extension of the name asked for. The fourth case asks for a name
  // that the second was given, so it is numbered in turn: "essay~2" becomes "essay~2~2". For
  // ".voc" nothing precedes the dot, hence "~2.voc".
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
  // Seven of the twelve cases come back under another name, and each of these logs one warning.
  EXPECT_EQ(context.entries().size(), 7u);
  // The warning carries the name given, not the one asked for; the leading 3 is the level of a
  // warning.
  EXPECT_EQ(context.entries().front(), "3 warning_output_renamed out/essay~2.voc");
}

TEST(RunOutputs, NamesTheFileSystemTakesForOneAreOne) {
  RunContext context({});
  struct Case { const char* asked; const char* given; };
#ifdef _WIN32
  // Case, either separator, and the dots and blanks that end a name are lost on the way to the disk.
  const Case cases[] = {
      {"out/Essay.voc", "out/Essay.voc"}, {"OUT\\essay.VOC", "OUT\\essay~2.VOC"},
      {"out/b", "out/b"},                 {"out/b.", "out/b~2."},
      {"out/b ", "out/b ~3"},             {"out./B~2", "out./B~2~2"},
  };
#else
  // Here case and a final dot keep names apart, so none of the four is renamed.
  const Case cases[] = {
      {"out/Essay.voc", "out/Essay.voc"}, {"out/essay.voc", "out/essay.voc"},
      {"out/b", "out/b"},                 {"out/b.", "out/b."},
  };
#endif
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    EXPECT_EQ(claimOutput(c.asked), c.given);
  }
  EXPECT_TRUE(context.entries().empty());  // renamed quietly when warnings are off
}

// Four threads claim one name 500 times each. 2000 different results mean that no name was given
// twice, and since the first is the plain name and numbers start at 2, the last must be ~2000.
TEST(RunOutputs, ThreadsNeverGetTheSameName) {
  TRunOutputs outputs;
  std::vector<std::string> got[4];
  std::vector<std::thread> threads;
  for (auto& mine : got) {
    // Each thread fills only its own vector, so the outputs object is the only thing they share.
    threads.emplace_back([&outputs, &mine] {
      bool renamed = false;
      for (int i = 0; i < 500; ++i) mine.push_back(outputs.claim("out/essay.voc", renamed));
    });
  }
  // The vectors may be read only after every thread has ended.
  for (auto& thread : threads) thread.join();
  std::set<std::string> all;
  for (const auto& mine : got) all.insert(mine.begin(), mine.end());
  EXPECT_EQ(all.size(), 2000u);
  EXPECT_TRUE(all.count("out/essay.voc"));
  EXPECT_TRUE(all.count("out/essay~2000.voc"));
}

TEST(RunContextHelpers, WithoutARunTheyFailInsteadOfDoingLess) {
  // With a context still installed the calls below would not throw, so the test stops here rather
  // than report misleading failures.
  ASSERT_EQ(currentEnvironment, nullptr);
  EXPECT_THROW(claimOutput("a.voc"), std::logic_error);
  EXPECT_THROW(message("log_files_loaded"), std::logic_error);
  EXPECT_THROW(logWarning("warning_empty_File"), std::logic_error);
}

TEST(RunContextHelpers, ScopedOwnersPutBackThePreviousContext) {
  RunContext outer({});
  TEnvironment* const outerEnvironment = currentEnvironment;
  // Held by pointer so that reset can end the inner context while the outer one is still alive.
  auto inner = std::make_unique<RunContext>(std::initializer_list<std::pair<const char*, const char*>>{});
  EXPECT_NE(currentEnvironment, outerEnvironment);
  inner.reset();
  EXPECT_EQ(currentEnvironment, outerEnvironment);
}

TEST(RunContextHelpers, ABufferAddsItsEntriesInOrderWhenFlushed) {
  RunContext context({{"isToshowLog", "1"}, {"isToshowWarning", "1"}});
  TLogBuffer buffer;
  buffer.info("log_punctuation_removed", "a.txt");
  buffer.warning("warning_chunks_not_extracted", "a.txt");
  buffer.warningUnderShowLog("file_removed_from_process", "a.txt");
  // Logged directly after the buffer was filled, yet it comes first: buffered entries reach the
  // log only on flush.
  logInfo("log_start_preProc");
  EXPECT_EQ(context.entries(), Entries{"1 log_start_preProc "});
  buffer.flush();
  // The first flush emptied the buffer, so this one must add nothing.
  buffer.flush();
  // warningUnderShowLog gives level 3 like any warning; only the switch it obeys differs. The
  // blank ending the first entry comes from the fallback text, key, blank and an empty parameter.
  EXPECT_EQ(context.entries(), (Entries{"1 log_start_preProc ", "1 log_punctuation_removed a.txt",
                                        "3 warning_chunks_not_extracted a.txt", "3 file_removed_from_process a.txt"}));
}

TEST(RunContextHelpers, SettingNotesAreWarningsAndLostOutputsAreTheRunsOwn) {
  // Both values are unusable, 0 for gramsSize and a text for threads, so each leaves a note naming
  // the value used instead.
  RunContext context({{"isToshowWarning", "1"}, {"gramsSize", "0"}, {"threads", "x"}});
  logSettingNotes();
  EXPECT_EQ(context.entries(), (Entries{"3 warning_setting_not_usable gramsSize=0 (3 used)",
                                        "3 warning_setting_not_usable threads=x (0 used)"}));
  EXPECT_TRUE(lostOutputs().empty());
  {
    // Failures are recorded only while this object lives; the inner block ends it before the last
    // call, whose path must not appear.
    TScopedOutputFailures recording(context.environment->outputs.failures);
    recordOutputFailure("out/a.voc");
    recordOutputFailure("out/log.log");
  }
  recordOutputFailure("out/after.voc");  // no longer recording
  EXPECT_EQ(lostOutputs(), (Entries{"out/a.voc", "out/log.log"}));

  // This context is now the current one, so the helpers see its notes and its switch: the
  // gramsSize note exists but is not logged.
  RunContext quiet({{"isToshowWarning", "0"}, {"gramsSize", "0"}});
  logSettingNotes();
  EXPECT_TRUE(quiet.entries().empty());
}
