// For code that must not see Xlib's names (the GL backend).
#pragma once

// For a call that failed without going through Xlib (the GL driver talks to
// the server on its own): ends the process with exit code 1 when the X server
// has gone, as a broken connection does.
void EndProcessIfDisplayLost();
