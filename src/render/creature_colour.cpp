/*
 * Cycles the creature's colour. Coloured phases of 10 to 30 s at saturation 0.8 alternate with 3 s
 * white phases at saturation 0. Saturation moves toward its target by 0.03 on each call, and each
 * new coloured phase moves the hue on by 50 to 150 degrees. HsvToRgb then fills creatureColour's
 * r, g and b from the hue, the saturation and creatureValue.
 */
#include "render/creature_colour.h"

#include "scene/scene_random.h"
#include "scene/scene_state.h"

// Converts by sectors of 60 degrees, with h in degrees and h of 360 read as 0. Example: h = 90, s
// = 1, v = 1 gives sixth 1.5, i = 1, f = 0.5 and q = 0.5, so the result is (0.5, 1, 0).
void HsvToRgb(HsvColour& colour)
{
    const double h = colour.h, s = colour.s, v = colour.v;
    if (s == 0.0) {
        colour.r = colour.g = colour.b = static_cast<float>(v);
        return;
    }
    const double sixth = h == 360.0 ? 0.0 : h / 60.0;
    const int i = static_cast<int>(sixth);
    const double f = sixth - i;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    double r = v, g = t, b = p;
    switch (i) {
    case 1:
        r = q;
        g = v;
        b = p;
        break;
    case 2:
        r = p;
        g = v;
        b = t;
        break;
    case 3:
        r = p;
        g = q;
        b = v;
        break;
    case 4:
        r = t;
        g = p;
        b = v;
        break;
    case 5:
        r = v;
        g = p;
        b = q;
        break;
    // Sector 0 keeps the starting values (v, t, p).
    default:
        break;
    }
    colour.r = static_cast<float>(r);
    colour.g = static_cast<float>(g);
    colour.b = static_cast<float>(b);
}

void InitColourOnFirstDraw(SceneState& scene)
{
    // The hue starts between 0.1 and 359.9 degrees. Saturation starts at its target, with no fade
    // in.
    scene.creatureHue = 0.1 + 359.8 * SceneUnitRandom();
    scene.creatureSaturation = scene.saturationTarget;
}

void UpdateCreatureColour(SceneState& scene)
{
    scene.hueTimer += scene.stepSeconds;
    // A target above 0.5 means a coloured phase is ending, so a white phase follows. Otherwise the
    // white phase ends and a new hue begins.
    if (scene.hueTimer > scene.huePhaseLength) {
        if (scene.saturationTarget > 0.5) {
            scene.saturationTarget = 0.0;
            scene.hueTimer = 0.0f;
            scene.huePhaseLength = 3.0f;
        } else {
            scene.saturationTarget = 0.8;
            scene.creatureHue = scene.creatureHue + 50.0 + 100.0 * SceneUnitRandom();
            // The hue wraps by one full turn; a jump of at most 150 degrees never needs more than
            // one.
            if (scene.creatureHue > 360.0)
                scene.creatureHue -= 360.0;
            scene.hueTimer = 0.0f;
            scene.huePhaseLength = static_cast<float>(10.0 + 20.0 * SceneUnitRandom());
        }
    }
    if (scene.saturationTarget < 0.5) {
        // The 0.03 step is taken once per call, whatever stepSeconds is. Going from 0.8 down to 0
        // therefore takes 27 calls.
        scene.creatureSaturation -= 0.03;
        if (scene.creatureSaturation < scene.saturationTarget)
            scene.creatureSaturation = scene.saturationTarget;
    } else {
        scene.creatureSaturation += 0.03;
        if (scene.creatureSaturation > scene.saturationTarget)
            scene.creatureSaturation = scene.saturationTarget;
    }
    scene.creatureColour.h = scene.creatureHue;
    scene.creatureColour.s = scene.creatureSaturation;
    scene.creatureColour.v = scene.creatureValue;
    HsvToRgb(scene.creatureColour);
}
