// The creature's colour: coloured phases with a fixed hue, white phases in
// between, the hue jumping on after each white phase.
#pragma once

struct SceneState;
struct HsvColour;

// Reads h, s and v and writes r, g and b.
void HsvToRgb(HsvColour& colour);

// Hue and saturation of the first draw; InitFirstDraw calls it after the
// camera's own first values.
void InitColourOnFirstDraw(SceneState& scene);

// Advances the phase and the saturation and converts creatureColour.
void UpdateCreatureColour(SceneState& scene);
