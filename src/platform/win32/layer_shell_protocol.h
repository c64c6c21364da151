// The generated layer-shell client code, whose C argument "namespace" is a
// C++ keyword.
#pragma once

#include <wayland-client.h>

#define namespace layer_namespace
#include "wlr-layer-shell-unstable-v1-client-protocol.h"
#undef namespace
