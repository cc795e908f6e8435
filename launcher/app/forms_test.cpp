// Tests of the two forms' wiring: the splash progress and version label, and both windows driven
// through a launch against the recording double (run under Wine and Xvfb).
#include <memory>

#include <gtest/gtest.h>

#include "FoMain.h"
#include "FoSplash.h"
#include "fake_launch.h"
#include "launch.h"
#include "launch_windows.h"
#include "resource.h"

namespace {

// Drives the real splash and main form, while the registry, files and process starts come from
// TFakeLaunch. Each test gets a new application with its splash shown; the launch tests add a
// local TFormMain and join the three through TLaunchWindows, which holds the fixture's splash_
// slot by reference. Launch then works the windows and the assertions read their state back. Being
// local to the test body, the main form is gone before TearDown frees the application it was built
// on.
class Forms : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = std::make_unique<TApplication>(GetModuleHandleW(nullptr), L"Tessarinox Launcher",
                                          IDI_TXLAUNCHER);
    app_->Initialize();
    app_->SetMainFormOnTaskBar(false);
    splash_ = std::make_unique<TFormSplash>(*app_);
    // A fatal failure here makes the framework skip the test body, so no test goes on with a
    // splash that has no window.
    ASSERT_NE(splash_->Handle(), nullptr)
        << "no window: these tests need a display (launcher/tests/run_wine_tests.sh gives one)";
    splash_->Show();
  }
  void TearDown() override {
    // The splash was built on the application, so it goes first. After a launch that showed the
    // main window the slot is already empty and this does nothing.
    splash_.reset();
    app_.reset();
  }

  // Product in C:\Tessarinox, runtime 1.8 in C:\Java\jre8 that starts when runs is set.
  static void Install(TFakeLaunch& f, bool runs) {
    // Only the 32-bit view holds this value and only the 64-bit view holds the runtime's, so the
    // lookups take both paths of ReadRegStringAnyView. Launch strips the trailing backslash.
    f.registry[TFakeLaunch::Key(L"WIN32", kUninstallKey, L"InstallLocation")] = L"C:\\Tessarinox\\";
    const std::wstring jre = L"SOFTWARE\\JavaSoft\\Java Runtime Environment";
    f.registry[TFakeLaunch::Key(L"WIN64", jre, L"CurrentVersion")] = L"1.8";
    f.registry[TFakeLaunch::Key(L"WIN64", jre + L"\\1.8", L"JavaHome")] = L"C:\\Java\\jre8\\";
    f.dirs.insert(L"C:\\Tessarinox\\bin");
    // Without this entry runProgram returns 0. The bin folder exists either way, so the launch
    // gets as far as starting Java before it turns to the main window.
    if (runs) f.programs.insert(L"C:\\Java\\jre8\\bin\\javaw.exe");
    f.files[L"C:\\ProgramData\\Tessarinox\\tx-ver.txt"] = "2.4.1\n";
  }

  std::unique_ptr<TApplication> app_;
  std::unique_ptr<TFormSplash> splash_;
};

TEST_F(Forms, SplashBarCreepsToItsLimitAndFillsOnCompletion) {
  TFormSplash& splash = *splash_;
  EXPECT_TRUE(splash.PnPgr.Visible);
  EXPECT_EQ(splash.PnPgr.Width, 1);
  EXPECT_EQ(splash.Taskbar.ProgressValue(), 0);
  EXPECT_EQ(splash.PnFrame.Width, 200);

  splash.StepProgress();
  EXPECT_GE(splash.PnPgr.Width, 2);
  EXPECT_LE(splash.PnPgr.Width, 7);
  EXPECT_GE(splash.Taskbar.ProgressValue(), 1);

  // Even at one pixel a step, 200 steps from a width of at least 2 would pass 190, so the random
  // step sizes cannot change the result. 190 of 200 pixels is the 95 on the taskbar.
  for (int i = 0; i < 200; ++i) splash.StepProgress();
  EXPECT_EQ(splash.PnPgr.Width, 190);
  EXPECT_EQ(splash.Taskbar.ProgressValue(), 95);

  splash.CompleteProgress();
  EXPECT_EQ(splash.PnPgr.Width, 200);
  EXPECT_EQ(splash.Taskbar.ProgressValue(), 100);
}

TEST_F(Forms, SplashVersionLabelKeepsItsRightEdge) {
  TLabel& label = splash_->LbVer;
  EXPECT_EQ(label.Text(), L"1.0.0");
  const RECT design = label.Bounds();
  EXPECT_EQ(design.right, 429);

  label.SetCaption(L"2.4.1");
  const RECT oneLine = label.Bounds();
  EXPECT_EQ(oneLine.right, 429);

  // The longer text needs more width and the line feed adds an empty second line; with the right
  // edge fixed, the extra width goes to the left.
  label.SetCaption(L"12.4.1-beta\n");
  EXPECT_EQ(label.Text(), L"12.4.1-beta\n");
  const RECT twoLines = label.Bounds();
  EXPECT_EQ(twoLines.right, 429);
  EXPECT_GT(twoLines.right - twoLines.left, oneLine.right - oneLine.left);
  EXPECT_GT(twoLines.bottom - twoLines.top, oneLine.bottom - oneLine.top);

  label.SetCaption(L"");
  EXPECT_EQ(label.Text(), L"");
  EXPECT_EQ(label.Bounds().right, 429);
}

TEST_F(Forms, SplashVersionLabelShowsTheArtworkBehindIt) {
  TLabel& label = splash_->LbVer;
  label.SetCaption(L"2.4.1\n");
  const RECT at = label.Bounds();
  const int width = at.right - at.left;
  const int height = at.bottom - at.top;
  // With an empty rectangle the loops below would compare nothing and the test would pass.
  ASSERT_GT(width, 0);
  ASSERT_GT(height, 1);

  TWindowDC screen(nullptr);
  TMemoryDC drawn(CreateCompatibleDC(screen.get()));
  TMemoryDC artwork(CreateCompatibleDC(screen.get()));
  // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and one compatible with
  // it would lose the colours.
  TBitmap canvas(CreateCompatibleBitmap(screen.get(), width, height));
  TSelection onCanvas(drawn.get(), canvas.get());
  TSelection onArtwork(artwork.get(), splash_->Image.Bitmap());
  SendMessageW(label.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(drawn.get()), PRF_CLIENT);

  // The second, empty line holds no text: each of its pixels is the artwork's at that place.
  int differing = 0;
  for (int y = height / 2; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The canvas begins at the label's corner but the artwork at its own, hence the offset by
      // the label's position.
      if (GetPixel(drawn.get(), x, y) != GetPixel(artwork.get(), at.left + x, at.top + y)) {
        ++differing;
      }
    }
  }
  EXPECT_EQ(differing, 0) << "of " << width * (height - height / 2) << " pixels";
}

TEST_F(Forms, MainWindowShowsWhatWasFoundWhenJavaCannotStart) {
  TFormMain form(*app_);
  ASSERT_NE(form.Handle(), nullptr);
  EXPECT_FALSE(form.Visible());
  TFakeLaunch f;
  Install(f, false);
  TLaunchWindows windows(*app_, splash_, form);
  std::wstring error;
  EXPECT_EQ(Launch(f, windows, error), TLaunchEnd::MainWindow);

  EXPECT_EQ(splash_, nullptr);
  EXPECT_TRUE(form.Visible());
  EXPECT_TRUE(app_->MainFormOnTaskBar());
  EXPECT_TRUE(app_->ShowMainForm);
  EXPECT_EQ(form.EdDirTX.Text(), L"C:\\Tessarinox");
  EXPECT_EQ(form.EdDirJRE.Text(), L"C:\\Java\\jre8");
  EXPECT_EQ(form.EdVerJRE.Text(), L"1.8");
  EXPECT_FALSE(form.Timer.Enabled());
  EXPECT_FALSE(form.Started());

  // The edits are read-only: typing into them changes nothing.
  EXPECT_TRUE(GetWindowLongW(form.EdDirTX.Handle(), GWL_STYLE) & ES_READONLY);
  form.BtCloseClick();
  EXPECT_EQ(form.Handle(), nullptr);
}

TEST_F(Forms, StartedLaunchEndsTheLoopAtTheNextTimerEvent) {
  TFormMain form(*app_);
  TFakeLaunch f;
  Install(f, true);
  // The first poll misses, so the bar steps and messages are handled once before the second poll
  // finds the signal. The double's sleep only logs, so nothing waits.
  f.signalAtPoll = 2;
  TLaunchWindows windows(*app_, splash_, form);
  std::wstring error;
  ASSERT_EQ(Launch(f, windows, error), TLaunchEnd::Started);

  EXPECT_TRUE(form.Started());
  EXPECT_TRUE(form.Timer.Enabled());
  EXPECT_FALSE(form.Visible());
  ASSERT_NE(splash_, nullptr);
  EXPECT_EQ(splash_->LbVer.Text(), L"2.4.1\n");
  EXPECT_EQ(splash_->PnPgr.Width, 200);
  EXPECT_EQ(splash_->Taskbar.ProgressValue(), 100);

  app_->MainForm = &form;
  app_->ShowMainForm = false;
  app_->Run();  // returns once the timer has closed the form
  EXPECT_EQ(form.Handle(), nullptr);
  EXPECT_FALSE(app_->MainFormOnTaskBar());
}

TEST_F(Forms, TimerDoesNothingBeforeTheStartSignal) {
  TFormMain form(*app_);
  form.TimerTimer();
  EXPECT_NE(form.Handle(), nullptr);
}

}  // namespace
