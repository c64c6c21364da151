// The pointer and back-buffer calls the step makes, behind a seam:
// the program installs GetCursorPos / SetCursorPos and its back buffer's
// size, tests script pointer motion. The default stands for a pointer resting
// at the centre of a 1280x1024 back buffer that ignores moves.
#pragma once

struct SceneState;

class PointerInput {
public:
    virtual ~PointerInput() = default;
    virtual void ReadCursor(int* x, int* y) = 0;
    virtual void MoveCursor(int x, int y) = 0;
    virtual void BackBufferSize(int* width, int* height) = 0;
};

// Installs the pointer the step reads; null puts the default back.
// The caller keeps ownership and keeps the object alive while installed.
void SetPointerInput(PointerInput* input);
PointerInput& CurrentPointerInput();

// What the device start does with the pointer: centre it on the back buffer,
// read it back, and make that the last sample of both tracks.
void CentrePointer(SceneState& scene);
