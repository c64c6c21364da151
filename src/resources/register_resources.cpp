/*
 * Hands the whole built-in resource set to the window layer in one call.
 */
#include "resources/program_resources.h"

void RegisterBuiltInResources()
{
    RegisterProgramResources(BuiltInResources());
}
