// The program's compiled-in resources: icon 101, menu 141, accelerator table
// 113 and the preview bitmap "IDB_SMALLWND".
#pragma once

#include "platform/win32/win_resources.h"

ProgramResources BuiltInResources();

// Hands every built-in resource to the window layer; main calls it first.
void RegisterBuiltInResources();
