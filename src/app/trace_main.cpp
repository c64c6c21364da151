// quib-trace: runs the creature without a window for a given seed and prints
// each frame's simulation, camera and colour values as CSV.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "render/headless_frame.h"
#include "scene/scene_state.h"

namespace {

// Printed to stderr whenever parsing fails; the ranges it states are the ones ParseOptions
// enforces.
const char kUsage[] =
    "usage: quib-trace --seed S --frames N [--vertices]\n"
    "  S: seed of the scene's generator (0 to 4294967295)\n"
    "  N: number of frames to run (0 or more)\n";

// Filled by ParseOptions; vertices stays off unless the flag appears.
struct Options {
    unsigned long seed = 0;
    unsigned long long frames = 0;
    bool vertices = false;
};

// Parses a whole argument as a decimal number no greater than max into out, and leaves out
// untouched on any failure.
bool ParseNumber(const char* text, unsigned long long max, unsigned long long* out)
{
    // Requires a leading digit, because strtoull would otherwise skip spaces and accept a sign,
    // turning "-1" into a huge value; an empty string also fails here.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    // Cleared so that only an ERANGE set by strtoull is seen below.
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    // Rejects overflow, trailing text such as "12x", and values above max, such as a seed of
    // 4294967296.
    if (errno != 0 || *end != '\0' || value > max)
        return false;
    *out = value;
    return true;
}

// Accepts the three flags in any order, each at most once. A repeated flag, an unknown word or a
// flag missing its value makes the whole parse fail.
bool ParseOptions(int argc, char** argv, Options* options)
{
    bool haveSeed = false, haveFrames = false;
    for (int i = 1; i < argc; ++i) {
        unsigned long long value = 0;
        if (std::strcmp(argv[i], "--seed") == 0 && !haveSeed && i + 1 < argc &&
            ParseNumber(argv[i + 1], 0xFFFFFFFFull, &value)) {
            options->seed = static_cast<unsigned long>(value);
            haveSeed = true;
            // Skips the value just consumed.
            ++i;
        } else if (std::strcmp(argv[i], "--frames") == 0 && !haveFrames && i + 1 < argc &&
                   ParseNumber(argv[i + 1], 1ull << 40, &value)) {
            options->frames = value;
            haveFrames = true;
            ++i;
        } else if (std::strcmp(argv[i], "--vertices") == 0 && !options->vertices) {
            options->vertices = true;
        } else {
            return false;
        }
    }
    // --vertices on its own still fails, because seed and frames are both required.
    return haveSeed && haveFrames;
}

// Writes one CSV row whose 24 fields follow the column order of the header that main prints, with
// nine significant digits for each value.
void PrintFrame(unsigned long long frame, const SceneState& s)
{
    std::printf(
        "%llu,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,"
        "%.9g,%.9g,%.9g,%.9g\n",
        frame, s.simClock, s.worldPosition.x, s.worldPosition.y, s.worldPosition.z, s.worldForward.x, s.worldForward.y,
        s.worldForward.z, s.worldUp.x, s.worldUp.y, s.worldUp.z, s.bendAngle, s.strokeCommand, s.turnCommand, s.yawRate,
        s.followPoint.x, s.followPoint.y, s.followPoint.z, s.cameraEye.x, s.cameraEye.y, s.cameraEye.z, s.frameFov,
        s.creatureHue, s.creatureSaturation);
}

// One row per vertex of a sheet half, tagged with the half's label and the vertex index.
void PrintVertices(const char* half, const SheetVertex* verts)
{
    for (int i = 0; i < kSheetVertexCount; ++i) {
        const SheetVertex& v = verts[i];
        std::printf("%s,%d,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g\n", half, i, v.position.x, v.position.y, v.position.z,
                    v.normal.x, v.normal.y, v.normal.z);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!ParseOptions(argc, argv, &options)) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // Static so the buffer outlives main's return; setvbuf has to run before anything is written
    // to stdout.
    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    StartHeadless(sceneState, static_cast<uint32_t>(options.seed));
    std::puts(
        "frame,simClock,posX,posY,posZ,fwdX,fwdY,fwdZ,upX,upY,upZ,bendAngle,strokeCommand,turnCommand,yawRate,"
        "followX,followY,followZ,eyeX,eyeY,eyeZ,frameFov,hue,saturation");
    // Counts from 1, so N frames give rows 1 to N; with N of 0, only the header is printed.
    for (unsigned long long frame = 1; frame <= options.frames; ++frame) {
        RunHeadlessFrame(sceneState);
        PrintFrame(frame, sceneState);
    }
    // The vertex dump shows the state after the last frame, right half first.
    if (options.vertices) {
        std::puts("half,index,x,y,z,nx,ny,nz");
        PrintVertices("R", sceneState.sheetVertsRight);
        PrintVertices("L", sceneState.sheetVertsLeft);
    }
    // Exits with 0 only if the buffered output reaches stdout; a failed flush gives 1, which
    // differs from the usage code 2.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
