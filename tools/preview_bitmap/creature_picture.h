// The creature in the default room, drawn as floating-point colour: the same
// scenery the program shows, the creature mirroring it in one of its colours.
#pragma once

#include <vector>

struct Colour {
    float r, g, b, a;
};

struct Picture {
    int width;
    int height;
    std::vector<Colour> pixels;  // rows top to bottom
};

// The creature swimming in the room, for the preview.
Picture DrawCreatureInRoom(int width, int height);

// The creature alone on a transparent ground, for the icon.
Picture DrawCreatureAlone(int size);
