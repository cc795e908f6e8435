// Program entry of txlauncher: splash, launch, message loop; the exit status is always 0.
#include <windows.h>

#include "FoMain.h"
#include "FoSplash.h"
#include "forms.h"
#include "platform_win32.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  TApplication application(instance, L"Tessarinox Launcher");
  Application = &application;
  Application->Initialize();
  Application->SetMainFormOnTaskBar(false);

  FormSplash = new TFormSplash();
  FormSplash->Show();

  TWin32Ops ops;
  auto* form = new TFormMain();
  std::wstring error;
  if (!form->Handle()) {
    delete form;
    Application->ShowException(L"The launcher's window could not be created.");
  } else if (form->Launch(ops, error) == TLaunchEnd::Error) {
    delete form;
    Application->ShowException(error);
  } else {
    FormMain = form;
    Application->MainForm = form;
    Application->ShowMainForm = false;
    Application->Run();
    Application->MainForm = nullptr;
    FormMain = nullptr;
    delete form;
  }

  delete FormSplash;
  FormSplash = nullptr;
  Application = nullptr;
  return 0;
}
