// Window classes and control numbers of the launcher's windows, shared with the test probe.
#pragma once

#define TX_CLASS_MAIN L"TFormMain"
#define TX_CLASS_SPLASH L"TFormSplash"

enum TControlId : int {
  idLbDirTX = 101,
  idLbDirJRE,
  idLbVerJRE,
  idLabel1,
  idEdDirTX,
  idBtClose,
  idEdDirJRE,
  idEdVerJRE,
  idLbVer = 201,
};
