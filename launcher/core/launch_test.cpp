// Tests of the launch logic against the recording double.
#include "launch.h"

#include <gtest/gtest.h>

#include "fake_launch.h"

namespace {

// FindPaths asks for this key before kJreSecond, so the order of the two constants matches the
// order of the look-ups expected below.
const std::wstring kJreFirst = L"SOFTWARE\\JavaSoft\\Java Runtime Environment";
const std::wstring kJreSecond = L"SOFTWARE\\JavaSoft\\JRE";
// Narrow text, because the fake records its calls as narrow strings and the expected entries
// append this path to "deleteFile " and "fileOpens ".
const std::string kSignal = "C:\\ProgramData\\Tessarinox\\tx-start.txt";

// A machine with the product in "C:\Tessarinox" and a runtime in the first layout.
void InstallAll(TFakeLaunch& f) {
  // The stored folder ends in a backslash while the expected calls name C:\Tessarinox, so each
  // launch built on this set-up also covers the trimming.
  f.registry[TFakeLaunch::Key(L"WIN32", kUninstallKey, L"InstallLocation")] = L"C:\\Tessarinox\\";
  // The version names the subkey of the next value: 1.8 here leads to JavaHome under
  // kJreFirst\1.8, so the two entries must change together.
  f.registry[TFakeLaunch::Key(L"WIN32", kJreFirst, L"CurrentVersion")] = L"1.8";
  f.registry[TFakeLaunch::Key(L"WIN32", kJreFirst + L"\\1.8", L"JavaHome")] = L"C:\\Java\\jre8";
  f.dirs.insert(L"C:\\Tessarinox\\bin");
  f.programs.insert(L"C:\\Java\\jre8\\bin\\javaw.exe");
  // Two lines, so that a reader taking the first one would show 1.0 on the splash instead of
  // 2.4.1.
  f.files[L"C:\\ProgramData\\Tessarinox\\tx-ver.txt"] = "1.0\n2.4.1\n";
}

TEST(QuoteText, WrapsInTheQuoteOrLeavesTextAlone) {
  EXPECT_EQ(QuoteText(L"C:\\a b\\x.jar", L"\""), L"\"C:\\a b\\x.jar\"");
  EXPECT_EQ(QuoteText(L"C:\\a b\\x.jar", L""), L"C:\\a b\\x.jar");
  // Empty text still gets both quotes; only an empty quote leaves the text as it is.
  EXPECT_EQ(QuoteText(L"", L"'"), L"''");
}

TEST(ExcludeTrailingPathDelimiter, RemovesOneBackslashOnly) {
  struct Case { const wchar_t* in; const wchar_t* want; };
  // Only a backslash counts as a separator and at most one goes: a doubled one leaves one behind,
  // a forward slash stays, and a lone backslash becomes empty text.
  const Case cases[] = {
      {L"C:\\Program Files\\Tx\\", L"C:\\Program Files\\Tx"},
      {L"C:\\Tx", L"C:\\Tx"},
      {L"C:\\Tx\\\\", L"C:\\Tx\\"},
      {L"C:/Tx/", L"C:/Tx/"},
      {L"\\", L""},
      {L"", L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.in));
    EXPECT_EQ(ExcludeTrailingPathDelimiter(c.in), c.want);
  }
}

TEST(LastTextLine, KeepsTheLastPieceOfAtMost254Bytes) {
  const std::string a300(300, 'a');
  const std::string a254(254, 'a');
  struct Case { std::string in; std::string want; };
  // A piece ends after a line feed or when it is full, and the last piece wins: 300 letters split
  // into 254 and 46, so 46 remain. The result also stops at a NUL byte; that input needs its
  // explicit length of 9, since a plain literal would end at the NUL.
  const Case cases[] = {
      {"1.0\n2.4.1\n", "2.4.1\n"},
      {"1.0\n2.4.1", "2.4.1"},
      {"", ""},
      {"2.4.1\n\n", "\n"},
      {"\n", "\n"},
      {a300 + "\n", std::string(46, 'a') + "\n"},
      {a300, std::string(46, 'a')},
      {a254, a254},
      {a254 + "\n", "\n"},  // the line fills a piece; its line feed is a piece of its own
      {std::string("2.4\0junk\n", 9), "2.4"},
  };
  for (const Case& c : cases) {
    // The long inputs all begin with the same 20 letters, so the size is what tells them apart in
    // a failure message.
    SCOPED_TRACE(c.in.substr(0, 20) + "... (" + std::to_string(c.in.size()) + " bytes)");
    EXPECT_EQ(LastTextLine(c.in, kVersionPieceBytes), c.want);
    // The parts a file arrives in do not move the piece boundaries.
    for (std::size_t part : {1, 3, 254, 255}) {
      // A reader carries its unfinished piece from one feed to the next, so each part size needs a
      // fresh one. Parts of 254 and 255 bytes fall on and just past the edge of a piece.
      TLastLine reader(kVersionPieceBytes);
      // The last part is cut to what is left. Empty input never enters the loop, which checks
      // result() on a reader that was fed nothing.
      for (std::size_t at = 0; at < c.in.size(); at += part) {
        reader.feed(std::string_view(c.in).substr(at, part));
      }
      EXPECT_EQ(reader.result(), c.want) << "parts of " << part;
    }
  }
}

TEST(ReadVersion, ReadsTheLastLineOfTheProductVersionFile) {
  TFakeLaunch f;
  // Differs from the C:\ProgramData folder of the other tests, so a path that ignored the folder
  // reported by the system would fail here.
  f.appData = L"D:\\Data";
  f.files[L"D:\\Data\\Tessarinox\\tx-ver.txt"] = "1.0\n" + std::string(300, 'x') + "\n";
  // After the piece "1.0\n" the 300 letters fill one piece of 254 and leave 46 for the next, which
  // also keeps its line feed.
  EXPECT_EQ(ReadVersion(f), std::wstring(46, L'x') + L"\n");

  f.files.clear();
  EXPECT_EQ(ReadVersion(f), L"");
  // Shows that the read was attempted: the empty version comes from the missing file, not from a
  // skipped look-up.
  EXPECT_EQ(f.calls.back(), "readTextFile D:\\Data\\Tessarinox\\tx-ver.txt");
}

TEST(ReadRegStringAnyView, ExpandsOnlyExpandableStrings) {
  const std::wstring key = L"SOFTWARE\\Tx";
  struct Case {
    const char* what;
    const wchar_t* view;
    const wchar_t* stored;
    bool expandable;
    const wchar_t* want;
  };
  const Case cases[] = {
      {"plain string keeps its references", L"WIN32", L"%SystemDrive%\\Tx", false,
       L"%SystemDrive%\\Tx"},
      {"expandable string", L"WIN32", L"%SystemDrive%\\Tx", true, L"C:\\Tx"},
      {"two references", L"WIN64", L"%TX_ROOT%\\%TX_NAME%\\", true, L"D:\\Apps\\Tx\\"},
      {"undefined name stays", L"WIN32", L"%NO_SUCH%\\%SystemDrive%", true,
       L"%NO_SUCH%\\C:"},
      {"expandable in the 64-bit view only", L"WIN64", L"%SystemDrive%\\Tx64", true,
       L"C:\\Tx64"},
      {"expands to nothing", L"WIN32", L"%EMPTY%", true, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFakeLaunch f;
    f.environment = {{L"SystemDrive", L"C:"}, {L"TX_ROOT", L"D:\\Apps"}, {L"TX_NAME", L"Tx"},
                     {L"EMPTY", L""}};
    const std::wstring k = TFakeLaunch::Key(c.view, key, L"Folder");
    f.registry[k] = c.stored;
    // The fake keeps the text and the mark "expandable" apart under the same key; a key missing
    // from this set acts as a plain string.
    if (c.expandable) f.expandable.insert(k);
    // Filled beforehand so that an output left untouched is noticed, above all in the case where
    // the wanted value is empty.
    std::wstring value = L"stale";
    std::wstring error;
    ASSERT_TRUE(ReadRegStringAnyView(f, L"HKLM", key, L"Folder", value, error));
    EXPECT_EQ(value, c.want);
    // Expansion handles the whole text in one call, so two references still count once, and a
    // plain string must not reach it at all.
    EXPECT_EQ(f.count("expandEnvironment"), c.expandable ? 1 : 0);
  }
}

TEST(LaunchExitStatus, ZeroOnlyWhenTheApplicationSignalledItsStart) {
  EXPECT_EQ(LaunchExitStatus(TLaunchEnd::Started), 0);
  // Not zero although this end carries no error text: the status reports whether the application
  // started, not whether the launcher worked.
  EXPECT_EQ(LaunchExitStatus(TLaunchEnd::MainWindow), 1);
  EXPECT_EQ(LaunchExitStatus(TLaunchEnd::Error), 2);
}

// One value to plant in the fake. View, key and name together make up the registry key, so the
// same name can hold different values in the two views.
struct RegValue {
  const wchar_t* view;
  std::wstring key;
  const wchar_t* name;
  const wchar_t* value;
};

TEST(FindPaths, FollowsViewsLayoutsAndFallBack) {
  const std::wstring uninstall = kUninstallKey;
  struct Case {
    const char* what;
    std::vector<RegValue> values;
    TFoundPaths want;
  };
  // The views are searched for each value, not for a layout as a whole, so a version from WIN64
  // may pair with a JavaHome from WIN32. A version found in the first layout rules out the second
  // even when its folder is missing: the result is then 1.8 with an empty dirJRE.
  const Case cases[] = {
      {"nothing registered", {}, {L"", L"", L""}},
      {"product only in the 64-bit view",
       {{L"WIN64", uninstall, L"InstallLocation", L"C:\\Tx64"}},
       {L"C:\\Tx64", L"", L""}},
      {"both views: the 32-bit one wins",
       {{L"WIN32", uninstall, L"InstallLocation", L"C:\\Tx32"},
        {L"WIN64", uninstall, L"InstallLocation", L"C:\\Tx64"}},
       {L"C:\\Tx32", L"", L""}},
      {"first layout, version and folder in different views",
       {{L"WIN64", kJreFirst, L"CurrentVersion", L"1.8"},
        {L"WIN32", kJreFirst + L"\\1.8", L"JavaHome", L"C:\\jre8"}},
       {L"", L"C:\\jre8", L"1.8"}},
      {"runtime only in the second layout",
       {{L"WIN64", kJreSecond, L"CurrentVersion", L"11"},
        {L"WIN64", kJreSecond + L"\\11", L"JavaHome", L"C:\\jre11"}},
       {L"", L"C:\\jre11", L"11"}},
      {"first layout wins over the second",
       {{L"WIN32", kJreFirst, L"CurrentVersion", L"1.8"},
        {L"WIN32", kJreFirst + L"\\1.8", L"JavaHome", L"C:\\jre8"},
        {L"WIN32", kJreSecond, L"CurrentVersion", L"11"},
        {L"WIN32", kJreSecond + L"\\11", L"JavaHome", L"C:\\jre11"}},
       {L"", L"C:\\jre8", L"1.8"}},
      {"a version without JavaHome takes no fall-back",
       {{L"WIN32", kJreFirst, L"CurrentVersion", L"1.8"},
        {L"WIN32", kJreSecond, L"CurrentVersion", L"11"},
        {L"WIN32", kJreSecond + L"\\11", L"JavaHome", L"C:\\jre11"}},
       {L"", L"", L"1.8"}},
      {"second layout version without JavaHome",
       {{L"WIN32", kJreSecond, L"CurrentVersion", L"11"}},
       {L"", L"", L"11"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFakeLaunch f;
    for (const RegValue& v : c.values) f.registry[TFakeLaunch::Key(v.view, v.key, v.name)] = v.value;
    // FindPaths must overwrite all three fields, with empty text where nothing is registered; the
    // old content would show up in the comparisons below.
    TFoundPaths found{L"stale", L"stale", L"stale"};
    std::wstring error;
    ASSERT_TRUE(FindPaths(f, found, error));
    EXPECT_EQ(found.dirTX, c.want.dirTX);
    EXPECT_EQ(found.dirJRE, c.want.dirJRE);
    EXPECT_EQ(found.verJRE, c.want.verJRE);
    // A missing value is a normal result and not an error, so the call succeeds and the message
    // stays empty even with an empty registry.
    EXPECT_TRUE(error.empty());
  }
}

TEST(FindPaths, ReadsEveryKeyInOrderThe32BitViewFirst) {
  TFakeLaunch f;
  // Found in the 32-bit view, so the list below holds a single read for it: the 64-bit view is
  // asked only after a miss.
  f.registry[TFakeLaunch::Key(L"WIN32", kUninstallKey, L"InstallLocation")] = L"C:\\Tx";
  TFoundPaths found;
  std::wstring error;
  ASSERT_TRUE(FindPaths(f, found, error));
  const std::string u = Narrow(kUninstallKey);
  // Nine reads: one for the product, then two values in two views for each of the two layouts.
  const std::vector<std::string> want = {
      "readRegString WIN32 HKLM " + u + " InstallLocation",
      "readRegString WIN32 HKLM SOFTWARE\\JavaSoft\\Java Runtime Environment CurrentVersion",
      "readRegString WIN64 HKLM SOFTWARE\\JavaSoft\\Java Runtime Environment CurrentVersion",
      // With no version the folder is still looked up, under the base key and a separator.
      "readRegString WIN32 HKLM SOFTWARE\\JavaSoft\\Java Runtime Environment\\ JavaHome",
      "readRegString WIN64 HKLM SOFTWARE\\JavaSoft\\Java Runtime Environment\\ JavaHome",
      "readRegString WIN32 HKLM SOFTWARE\\JavaSoft\\JRE CurrentVersion",
      "readRegString WIN64 HKLM SOFTWARE\\JavaSoft\\JRE CurrentVersion",
      "readRegString WIN32 HKLM SOFTWARE\\JavaSoft\\JRE\\ JavaHome",
      "readRegString WIN64 HKLM SOFTWARE\\JavaSoft\\JRE\\ JavaHome",
  };
  // Comparing the whole list also catches an extra, repeated or reordered read, which a count
  // would miss.
  EXPECT_EQ(f.calls, want);
}

TEST(FindPaths, AValueThatIsNotAStringStopsTheLookUps) {
  struct Case { const wchar_t* view; std::wstring key; const wchar_t* name; int reads; };
  // The expected reads include the failing one. For JavaHome that is two misses for
  // InstallLocation, two for CurrentVersion and then the bad value, which makes 5. Its key ends in
  // a bare separator because no version was found to follow it.
  const Case cases[] = {
      {L"WIN32", kUninstallKey, L"InstallLocation", 1},
      {L"WIN64", kUninstallKey, L"InstallLocation", 2},
      {L"WIN32", kJreFirst + L"\\", L"JavaHome", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.key));
    TFakeLaunch f;
    f.wrongType.insert(TFakeLaunch::Key(c.view, c.key, c.name));
    TFoundPaths found;
    std::wstring error;
    EXPECT_FALSE(FindPaths(f, found, error));
    // The message names only the value, not its key or view, so it reads the same for the first
    // two cases.
    EXPECT_EQ(error, L"Invalid data type for '" + std::wstring(c.name) + L"'");
    EXPECT_EQ(f.count("readRegString"), c.reads);
  }
}

// The leading blank belongs to the result and appears after the bar in the recorded runProgram
// calls, so dropping it breaks the launch tests as well.
TEST(JavaCommandLine, BeginsWithABlankAndQuotesTheArchive) {
  EXPECT_EQ(JavaCommandLine(L"C:\\Program Files\\Tessarinox"),
            L" -Dfile.encoding=UTF-8 -jar \"C:\\Program Files\\Tessarinox\\bin\\Tessarinox.jar\"");
  // An empty folder is not rejected at this level; the archive path simply begins with a
  // backslash.
  EXPECT_EQ(JavaCommandLine(L""), L" -Dfile.encoding=UTF-8 -jar \"\\bin\\Tessarinox.jar\"");
}

TEST(Launch, StartsJavaInTheBinFolderAndWaitsForTheSignal) {
  TFakeLaunch f;
  InstallAll(f);
  // The first poll misses and the second succeeds, which leaves exactly one round of step,
  // messages and sleep in the list.
  f.signalAtPoll = 2;
  std::wstring error;
  // The same fake is passed for both roles, so system calls and window calls land in one list in
  // the order they were made.
  EXPECT_EQ(Launch(f, f, error), TLaunchEnd::Started);

  const std::string u = Narrow(kUninstallKey);
  // Two orders matter most here. The signal is deleted before runProgram, or a leftover would pass
  // for the new start, and the current folder is set first so that Java begins in bin.
  const std::vector<std::string> want = {
      "specialFolder 35",
      "readTextFile C:\\ProgramData\\Tessarinox\\tx-ver.txt",
      "SetSplashVersion 2.4.1\n",
      "readRegString WIN32 HKLM " + u + " InstallLocation",
      "readRegString WIN32 HKLM SOFTWARE\\JavaSoft\\Java Runtime Environment CurrentVersion",
      "readRegString WIN32 HKLM SOFTWARE\\JavaSoft\\Java Runtime Environment\\1.8 JavaHome",
      "ShowFound C:\\Tessarinox|C:\\Java\\jre8|1.8",
      "directoryExists C:\\Tessarinox\\bin",
      "setCurrentDir C:\\Tessarinox\\bin",
      "specialFolder 35",
      "deleteFile " + kSignal,
      "runProgram C:\\Java\\jre8\\bin\\javaw.exe| -Dfile.encoding=UTF-8 -jar "
      "\"C:\\Tessarinox\\bin\\Tessarinox.jar\"",
      "EnableTimer",
      "fileOpens " + kSignal,
      "StepProgress",
      "ProcessMessages",
      "sleep 500",
      "fileOpens " + kSignal,
      "CompleteProgress",
      "SetStarted",
      "deleteFile " + kSignal,
  };
  EXPECT_EQ(f.calls, want);
  // The signal is removed again once it was seen, so it does not remain for the next launch.
  EXPECT_EQ(f.files.count(f.signalPath), 0u);
}

TEST(Launch, AStaleSignalIsRemovedBeforeJavaStarts) {
  TFakeLaunch f;
  InstallAll(f);
  f.files[f.signalPath] = "";
  // Three polls miss before the fourth succeeds, hence three steps and three sleeps. Had the old
  // file survived, the first poll would have ended the wait with none.
  f.signalAtPoll = 4;
  std::wstring error;
  EXPECT_EQ(Launch(f, f, error), TLaunchEnd::Started);
  EXPECT_EQ(f.count("StepProgress"), 3);
  EXPECT_EQ(f.count("sleep 500"), 3);
  EXPECT_EQ(f.count("CompleteProgress"), 1);
}

TEST(Launch, PathsFromTheRegistryBecomeProgramArchiveAndFolder) {
  struct Case {
    const char* what;
    const wchar_t* install;
    const wchar_t* javaHome;
    const char* bin;
    const char* run;
  };
  const Case cases[] = {
      {"blanks and trailing separators", L"C:\\Program Files\\Tessarinox Suite\\",
       L"C:\\Program Files\\Java\\jre 8\\", "C:\\Program Files\\Tessarinox Suite\\bin",
       "runProgram C:\\Program Files\\Java\\jre 8\\bin\\javaw.exe| -Dfile.encoding=UTF-8 -jar "
       "\"C:\\Program Files\\Tessarinox Suite\\bin\\Tessarinox.jar\""},
      {"empty installation folder", L"", L"C:\\jre", "\\bin",
       "runProgram C:\\jre\\bin\\javaw.exe| -Dfile.encoding=UTF-8 -jar \"\\bin\\Tessarinox.jar\""},
      {"drive root", L"D:\\", L"C:\\jre", "D:\\bin",
       "runProgram C:\\jre\\bin\\javaw.exe| -Dfile.encoding=UTF-8 -jar "
       "\"D:\\bin\\Tessarinox.jar\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFakeLaunch f;
    // All values sit in the 64-bit view only, so each case also passes through the miss in the
    // 32-bit one.
    f.registry[TFakeLaunch::Key(L"WIN64", kUninstallKey, L"InstallLocation")] = c.install;
    f.registry[TFakeLaunch::Key(L"WIN64", kJreFirst, L"CurrentVersion")] = L"8";
    f.registry[TFakeLaunch::Key(L"WIN64", kJreFirst + L"\\8", L"JavaHome")] = c.javaHome;
    const std::string bin = c.bin;
    // Widens the text character by character, which is enough because the paths in the table are
    // plain ASCII.
    f.dirs.insert(std::wstring(bin.begin(), bin.end()));
    // The program is registered under the trimmed folder; a launch that kept the separator of "jre
    // 8\" would ask for another path and not find it.
    f.programs.insert(ExcludeTrailingPathDelimiter(c.javaHome) + L"\\bin\\javaw.exe");
    std::wstring error;
    EXPECT_EQ(Launch(f, f, error), TLaunchEnd::Started);
    EXPECT_EQ(f.count("setCurrentDir " + bin), 1);
    EXPECT_EQ(f.count(c.run), 1);
  }
}

TEST(Launch, ExpandableFoldersAreUsedExpanded) {
  TFakeLaunch f;
  InstallAll(f);
  f.environment = {{L"SystemDrive", L"C:"}, {L"JAVA_ROOT", L"C:\\Java"}};
  const std::wstring install = TFakeLaunch::Key(L"WIN32", kUninstallKey, L"InstallLocation");
  const std::wstring home = TFakeLaunch::Key(L"WIN32", kJreFirst + L"\\1.8", L"JavaHome");
  // Needs both treatments: the reference is expanded and the trailing backslash removed before the
  // folder is shown or used.
  f.registry[install] = L"%SystemDrive%\\Tessarinox\\";
  f.registry[home] = L"%JAVA_ROOT%\\jre8";
  f.expandable = {install, home};
  std::wstring error;
  EXPECT_EQ(Launch(f, f, error), TLaunchEnd::Started);
  EXPECT_EQ(f.count("ShowFound C:\\Tessarinox|C:\\Java\\jre8|1.8"), 1);
  EXPECT_EQ(f.count("runProgram C:\\Java\\jre8\\bin\\javaw.exe| -Dfile.encoding=UTF-8 -jar "
                    "\"C:\\Tessarinox\\bin\\Tessarinox.jar\""),
            1);
}

TEST(Launch, ShowsTheMainWindowWhenTheStartIsImpossible) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing. Each one breaks a
    // single thing on an otherwise complete machine.
    void (*spoil)(TFakeLaunch&);
    const char* found;
    // Tells whether runProgram was attempted, not whether it worked: a missing javaw.exe is
    // noticed only by the failing call, while a missing bin folder stops the launch before it.
    bool ran;
  };
  const Case cases[] = {
      {"no runtime", [](TFakeLaunch& f) {
         // JavaHome stays registered under 1.8 but is no longer reached, because the version that
         // names its subkey is gone. That is why both runtime fields are shown empty.
         f.registry.erase(TFakeLaunch::Key(L"WIN32", kJreFirst, L"CurrentVersion"));
       }, "ShowFound C:\\Tessarinox||", true},
      {"runtime folder without javaw.exe", [](TFakeLaunch& f) { f.programs.clear(); },
       "ShowFound C:\\Tessarinox|C:\\Java\\jre8|1.8", true},
      {"no bin folder", [](TFakeLaunch& f) { f.dirs.clear(); },
       "ShowFound C:\\Tessarinox|C:\\Java\\jre8|1.8", false},
      {"no installation", [](TFakeLaunch& f) {
         // The folder to enter is then \bin, which the fake does not have, so this case ends at
         // the same check as the missing bin folder.
         f.registry.erase(TFakeLaunch::Key(L"WIN32", kUninstallKey, L"InstallLocation"));
       }, "ShowFound |C:\\Java\\jre8|1.8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TFakeLaunch f;
    InstallAll(f);
    c.spoil(f);
    std::wstring error;
    EXPECT_EQ(Launch(f, f, error), TLaunchEnd::MainWindow);
    EXPECT_EQ(f.count(c.found), 1);
    EXPECT_EQ(f.count("runProgram"), c.ran ? 1 : 0);
    EXPECT_EQ(f.calls.back(), "ShowMainWindow");
    // Counts cannot be negative, so a sum of zero proves that none of the three calls happened: no
    // wait begins when nothing was started.
    EXPECT_EQ(f.count("EnableTimer") + f.count("fileOpens") + f.count("SetStarted"), 0);
  }
}

TEST(Launch, NoSplashMeansNoVersionAndNoProgress) {
  TFakeLaunch f;
  InstallAll(f);
  f.splash = false;
  f.signalAtPoll = 3;
  std::wstring error;
  EXPECT_EQ(Launch(f, f, error), TLaunchEnd::Started);
  // The version file is read only to fill the splash, so without one even the read is left out.
  EXPECT_EQ(f.count("readTextFile") + f.count("SetSplashVersion"), 0);
  EXPECT_EQ(f.count("StepProgress") + f.count("CompleteProgress"), 0);
  // Messages are still handled in each of the two missed polls, so the other windows stay
  // responsive without a splash.
  EXPECT_EQ(f.count("ProcessMessages"), 2);
  EXPECT_EQ(f.count("SetStarted"), 1);
}

TEST(Launch, ARegistryErrorEndsTheLaunchBeforeAnythingIsShown) {
  TFakeLaunch f;
  InstallAll(f);
  // The text 1.8 planted by InstallAll remains in place; the type mark alone makes the read fail.
  f.wrongType.insert(TFakeLaunch::Key(L"WIN32", kJreFirst, L"CurrentVersion"));
  std::wstring error;
  EXPECT_EQ(Launch(f, f, error), TLaunchEnd::Error);
  EXPECT_EQ(error, L"Invalid data type for 'CurrentVersion'");
  EXPECT_EQ(f.count("ShowFound") + f.count("ShowMainWindow") + f.count("runProgram"), 0);
}

// Whatever single system call fails, the launch ends in exactly one way and never starts Java
// without waiting for it or waits without having started it.
TEST(Launch, EveryFailingCallEndsInOneClearOutcome) {
  // An undisturbed run first counts how many calls can fail, so the loop below follows the launch
  // logic without a number to maintain by hand.
  TFakeLaunch clean;
  InstallAll(clean);
  clean.signalAtPoll = 2;
  std::wstring error;
  ASSERT_EQ(Launch(clean, clean, error), TLaunchEnd::Started);
  // Without this bound a counter stuck at zero would let the test pass with no failure tried.
  ASSERT_GT(clean.fallibleCalls, 5);

  for (int n = 1; n <= clean.fallibleCalls; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    TFakeLaunch f;
    InstallAll(f);
    f.signalAtPoll = 2;
    f.failAt = n;
    // Emptied for each round, or a message from an earlier one would satisfy the check in the
    // Error case.
    error.clear();
    const TLaunchEnd end = Launch(f, f, error);
    // Set only by a start that worked. A runProgram that fails is recorded as a call too, so the
    // count cannot answer this question.
    const bool ran = f.started;
    EXPECT_LE(f.count("runProgram"), 1);
    switch (end) {
      case TLaunchEnd::Started:
        EXPECT_TRUE(ran);
        EXPECT_EQ(f.count("SetStarted"), 1);
        EXPECT_EQ(f.count("ShowMainWindow"), 0);
        break;
      case TLaunchEnd::MainWindow:
        EXPECT_FALSE(ran);
        EXPECT_EQ(f.count("ShowMainWindow"), 1);
        EXPECT_EQ(f.count("ShowFound"), 1);
        EXPECT_EQ(f.count("SetStarted") + f.count("EnableTimer"), 0);
        break;
      case TLaunchEnd::Error:
        EXPECT_FALSE(ran);
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(f.count("ShowMainWindow") + f.count("ShowFound"), 0);
        break;
    }
  }
}

}  // namespace
