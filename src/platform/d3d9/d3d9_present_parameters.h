// The checks CreateDevice and Reset make of D3DPRESENT_PARAMETERS, and the
// values Direct3D fills in for the zeros an application may leave.
#pragma once

#include "platform/d3d9/d3d9.h"
#include "platform/win32/debug_log.h"

class D3D9Object;
class GlSurface;

// Checks `params` for a device on `adapter` drawing to `drawable` (a layer
// surface when `layerSurface`, which is never full screen) and completes
// them: a zero back-buffer size takes the window's. `level`: how loudly a
// refusal is logged.
HRESULT ValidatePresentParameters(D3DPRESENT_PARAMETERS* params, const D3D9Object& d3d, UINT adapter,
                                  GlSurface& drawable, bool layerSurface, LogLevel level);
