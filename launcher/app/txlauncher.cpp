// Program entry of txlauncher: splash, launch, message loop. The exit status is 0 only when the
// Java application signalled its start.
#include <windows.h>

#include <memory>
#include <string>

#include "FoMain.h"
#include "FoSplash.h"
#include "forms.h"
#include "launch.h"
#include "launch_windows.h"
#include "platform_win32.h"
#include "resource.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  TApplication app(instance, L"Tessarinox Launcher", IDI_TXLAUNCHER);
  app.Initialize();
  app.SetMainFormOnTaskBar(false);

  // Gone in the reverse order: the main form first, then the splash if it is left, then the
  // application.
  auto splash = std::make_unique<TFormSplash>(app);
  splash->Show();

  auto form = std::make_unique<TFormMain>(app);
  TLaunchEnd end = TLaunchEnd::Error;
  std::wstring error = L"The launcher's window could not be created.";
  if (form->Handle()) {
    error.clear();
    TWin32Ops ops;
    TLaunchWindows windows(app, splash, *form);
    end = Launch(ops, windows, error);
  }

  if (end == TLaunchEnd::Error) {
    form.reset();
    app.ShowException(error);
  } else {
    app.MainForm = form.get();
    app.ShowMainForm = false;
    app.Run();
    app.MainForm = nullptr;
  }
  return LaunchExitStatus(end);
}
