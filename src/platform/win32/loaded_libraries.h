// Keeping shared libraries mapped until the process is gone.
#pragma once

// SDL stops at exit and unloads the libraries it opened, the OpenGL driver
// among them; what they still hold would then look leaked to a leak checker.
// Marks every library loaded so far as never to be unloaded.
void KeepLoadedLibrariesMapped();
