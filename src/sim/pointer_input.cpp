/*
 * Keeps one installed pointer source behind a global pointer. When none is installed, it falls
 * back to a built-in source that reads 640, 512 on a 1280x1024 buffer and ignores moves.
 * CentrePointer moves the installed source to its buffer centre and seeds the tracks from the
 * read-back.
 */
#include "sim/pointer_input.h"

#include "scene/scene_state.h"

namespace {

// A pointer resting at the centre of a 1280x1024 back buffer.
class RestingPointer final : public PointerInput {
public:
    void ReadCursor(int* x, int* y) override
    {
        *x = 640;
        *y = 512;
    }
    void MoveCursor(int, int) override {}
    void BackBufferSize(int* width, int* height) override
    {
        *width = 1280;
        *height = 1024;
    }
};

RestingPointer restingPointer;
PointerInput* installedPointer = &restingPointer;

}  // namespace

void SetPointerInput(PointerInput* input)
{
    installedPointer = input ? input : &restingPointer;
}

PointerInput& CurrentPointerInput()
{
    return *installedPointer;
}

void CentrePointer(SceneState& scene)
{
    PointerInput& pointer = CurrentPointerInput();
    int width = 0, height = 0;
    pointer.BackBufferSize(&width, &height);
    pointer.MoveCursor(width / 2, height / 2);
    int x = 0, y = 0;
    pointer.ReadCursor(&x, &y);
    // Reading back, rather than using the centre directly, seeds the tracks with wherever the
    // source actually reports the pointer.
    scene.cursorX = scene.pointerX = scene.prevPointerX = x;
    scene.cursorY = scene.pointerY = scene.prevPointerY = y;
    scene.cursorSpeedX = 0.0f;
}
