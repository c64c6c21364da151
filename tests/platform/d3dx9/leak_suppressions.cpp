// Keeps the leak checker to our own leaks.
#include <dlfcn.h>
#include <link.h>

#include "platform/d3dx9/device_fixture.h"

// SDL unloads the OpenGL driver when its video part stops at exit; the driver's
// globals then vanish before the leak check, and what they pointed to looks leaked.
// Marking every loaded library as never to be unloaded keeps them in view.
void KeepLoadedLibraries()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}
