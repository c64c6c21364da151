// The scene's built-in effect source (techniques "Cube" and "Sphere").
#pragma once

// Lines end in a single line feed, the last one included; the compiler is given
// effectTextLength bytes, without the terminating zero that the array carries.
extern const char effectText[];
inline constexpr unsigned effectTextLength = 1254;
