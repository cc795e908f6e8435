// Resource numbers of txlauncher.rc.
#pragma once

#define IDI_TXLAUNCHER 1
#define IDB_SPLASH 101
