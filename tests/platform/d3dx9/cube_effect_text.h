// The program's environment effect, byte for byte as the program hands it over.
#pragma once

#include <string_view>

#include "resources/effect_text.h"

inline const std::string_view kCubeEffectText{effectText, effectTextLength};
