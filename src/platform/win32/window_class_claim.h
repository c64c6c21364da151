// The single-instance marker made atomic. Finding no window of a class and
// then creating one are two steps, between which another process may take the
// same steps; a claim is checked and taken in one step on the display.
//
// Not a Win32 call: a Windows program has no need for it, because there its
// window appears in the same step as its search.
#pragma once

#include "platform/win32/win_types.h"

// True when this process now holds the claim for the class (or held it
// already); false when another process holds it or a top-level window of the
// class exists. The claim is the ownership of an X selection named for the
// class, taken under a server grab, and lasts until the process ends. True
// without a display: there is nothing to share.
bool ClaimWindowClass(LPCSTR className);
