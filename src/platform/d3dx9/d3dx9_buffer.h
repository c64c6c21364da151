// The plain byte buffer D3DX hands back (compilation errors).
#pragma once

#include "platform/d3dx9/d3dx9.h"

// A new buffer holding a copy of size bytes, with one reference; null when
// memory runs out.
ID3DXBuffer* CreateD3DXBuffer(const void* data, DWORD size);
