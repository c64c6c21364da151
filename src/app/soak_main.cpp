// quib-soak: runs the creature headless for a long simulated time and checks,
// window by window, that it still swims as in its first hour.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "render/headless_frame.h"
#include "scene/scene_state.h"

namespace {

// Printed to stderr, with exit status 2, whenever ParseOptions rejects the arguments.
const char kUsage[] =
    "usage: quib-soak --seed S --frames N [--window W]\n"
    "  runs N headless frames and checks every window of W frames (default 216000, an hour)\n";

// At the 60 frames a second the day count below uses, 45 frames are 0.75 s. A gap of 44 to 46
// frames passes as one beat.
constexpr long long kBeatFrames = 45;  // one stroke every 0.75 s

// Finite-value check over every floating-point member of the state.
class FiniteCheck {
public:
    // ok goes false at the first non-finite value and stays false. firstBad keeps that first
    // member's name, and later failures do not replace it.
    bool ok = true;
    const char* firstBad = nullptr;

    void operator()(const char* name, double v) { Note(name, std::isfinite(v)); }
    void operator()(const char* name, const Vec3& v)
    {
        Note(name, std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
    }
    void operator()(const char* name, const Vec2& v) { Note(name, std::isfinite(v.x) && std::isfinite(v.y)); }
    // A sheet vertex is reported under its member's name, whichever of its parts fails.
    void operator()(const char* name, const SheetVertex& v)
    {
        (*this)(name, v.position);
        (*this)(name, v.normal);
        (*this)(name, v.u);
        (*this)(name, v.v);
    }
    void operator()(const char* name, const HsvColour& c)
    {
        // r, g and b are widened to double so that one list holds all six channels.
        for (double v : {double(c.r), double(c.g), double(c.b), c.h, c.s, c.v})
            (*this)(name, v);
    }
    // Arrays recurse element by element, so arrays of arrays and arrays of vertices reach the
    // scalar overloads; every element shares the array's name.
    template <typename T, int N>
    void operator()(const char* name, const T (&values)[N])
    {
        for (const T& v : values)
            (*this)(name, v);
    }

private:
    void Note(const char* name, bool finite)
    {
        if (!finite && ok) {
            ok = false;
            firstBad = name;
        }
    }
};

// Each M line passes the member's name as text along with its value. Every member listed must
// therefore match one of Check's overloads or this does not compile, and members not listed here
// are not checked.
template <typename Check>
void CheckState(Check& c, const SceneState& s)
{
#define M(member) c(#member, s.member)
    M(roomSize);
    M(unitMass);
    M(stepSeconds);
    M(simClock);
    M(drawFadeClock);
    M(arcLengths);
    M(snoutExtension);
    M(jointSpacing);
    M(joints);
    M(jointVelocities);
    M(segmentDirections);
    M(headArc);
    M(bodyArcs);
    M(centreline);
    M(centreSegmentLengths);
    M(centreTangents);
    M(centreUps);
    M(centreSides);
    M(centrelineBody);
    M(jointsBody);
    M(centrelineAligned);
    M(jointsAligned);
    M(bodyTangents);
    M(bodyUps);
    M(bodySides);
    M(sheetVertsRight);
    M(sheetVertsLeft);
    M(sheetLocalRight);
    M(sheetLocalLeft);
    M(sheetNormalLocalRight);
    M(sheetNormalLocalLeft);
    M(massPoints);
    M(massPointOffset);
    M(massPointWeights);
    M(totalMass);
    M(massPointsCentred);
    M(massPointsAligned);
    M(massPointsReference);
    M(yawInertia);
    M(pitchInertia);
    M(dragPointOffset);
    M(dragPoints);
    M(prevDragPoints);
    M(dragPointMotion);
    M(dragPointTangents);
    M(dragPointSides);
    M(dragPointUps);
    M(dragPointsBody);
    M(dragPointNormalSpeed);
    M(dragPointNormalSpeedSq);
    M(dragPointArea);
    M(dragPointForces);
    M(dragPointMoments);
    M(netForce);
    M(netTorque);
    M(localOffset);
    M(localVelocity);
    M(localSpeed);
    M(verticalSpeed);
    M(bodyYaw);
    M(yawRate);
    M(pitchRate);
    M(rollRate);
    M(bodyForward);
    M(bodySide);
    M(bodyUp);
    M(worldForward);
    M(worldSide);
    M(worldUp);
    M(worldPosition);
    M(prevWorldPosition);
    M(worldVelocity);
    M(wanderTarget);
    M(wanderTargetVelocity);
    M(wanderPeriod);
    M(wanderClock);
    M(returnPendingClock);
    M(returnPendingDelay);
    M(cruiseClock);
    M(cruiseLimit);
    M(glideClock);
    M(glideLimit);
    M(burstWaitClock);
    M(burstWaitLimit);
    M(burstClock);
    M(burstLimit);
    M(strokeClock);
    M(turnCommand);
    M(pitchCommand);
    M(strokeCommand);
    M(bendStiffness);
    M(bendAngle);
    M(bendRate);
    M(tailSwing);
    M(tailSwingRate);
    M(twistDrive);
    M(twistAngle);
    M(twistRate);
    M(tailPitchDegrees);
    M(leftFinAngle);
    M(rightFinAngle);
    M(leftFinRate);
    M(rightFinRate);
    M(leftFinOuterAngle);
    M(rightFinOuterAngle);
    M(leftFinFoldedPose);
    M(rightFinFoldedPose);
    M(leftFinTip);
    M(rightFinTip);
    M(leftFinTipVelocity);
    M(rightFinTipVelocity);
    M(leftWebUpperStrip);
    M(leftWebLowerStrip);
    M(rightWebUpperStrip);
    M(rightWebLowerStrip);
    M(leftWebForce);
    M(rightWebForce);
    M(leftWebCentroid);
    M(rightWebCentroid);
    M(ridgeFinStripA);
    M(ridgeFinStripB);
    M(rearFinStripA);
    M(rearFinStripB);
    M(smallFinTriangles);
    M(cursorSpeedX);
    M(pointerVelocity);
    M(prevPointerVelocity);
    M(pointerAcceleration);
    M(mouseCoolClock);
    M(mouseCoolLimit);
    M(leftButtonClock);
    M(leftButtonLimit);
    M(rightButtonClock);
    M(rightButtonLimit);
    M(followPoint);
    M(followVelocity);
    M(followSpeed);
    M(shotTimer);
    M(shotDuration);
    M(shotFov);
    M(frameFov);
    M(cameraEye);
    M(hueTimer);
    M(huePhaseLength);
    M(saturationTarget);
    M(creatureValue);
    M(creatureHue);
    M(creatureSaturation);
    M(creatureColour);
#undef M
}

// Counts for one report window, cleared after its row is printed. glides, bursts and cuts count
// starts, while outsideRoom counts frames.
struct Window {
    long long goodBeats = 0;
    long long badBeats = 0;
    long long glides = 0;
    long long bursts = 0;
    long long cuts = 0;
    long long outsideRoom = 0;
    float maxAbsBend = 0.0f;
};

// Rising crossings of the stroke's sine while the creature cruises freely;
// two in one uninterrupted cruise must lie one beat apart. The sine is
// recovered from the command by subtraction, so the crossing is taken with
// hysteresis to keep rounding noise near zero from counting.
class BeatTracker {
public:
    void Observe(const SceneState& s, long long frame, Window& w)
    {
        // The step measured the distance before the creature moved; near the
        // 18-unit limit the stroke may come from the approach rule instead.
        const float distance = Length(s.wanderTarget - s.worldPosition);
        // An interruption clears the tracker: no free cruise, a glide, a pending return, user
        // input, a target nearer than 19, or the first 1.5 s of the draw fade. A gap is never
        // measured across one, and the next crossing only starts a new count.
        const bool cruising = s.cruiseEnabled && !s.gliding && !s.returnPending && !s.userInteracting &&
                              distance >= 19.0f && s.drawFadeClock > 1.5f;
        if (!cruising) {
            lastCrossing = -1;
            armed = false;
            return;
        }
        const float sine = s.strokeCommand - 5.0f * s.turnCommand;
        // Hysteresis: the sine must fall below -1 to arm, then rise above 1 to count, so noise
        // around zero never makes a crossing.
        if (sine < -1.0f)
            armed = true;
        if (armed && sine > 1.0f) {
            armed = false;
            // The first crossing of a cruise only sets lastCrossing, and each later one is judged
            // by its gap. Crossings at frames 100 and 145 give 45, a good beat; 100 and 190 give
            // 90, a bad one.
            if (lastCrossing >= 0) {
                const long long gap = frame - lastCrossing;
                if (gap >= kBeatFrames - 1 && gap <= kBeatFrames + 1)
                    ++w.goodBeats;
                else {
                    ++w.badBeats;
                    std::fprintf(stderr, "frame %lld: stroke beat %lld frames after the previous one\n", frame, gap);
                }
            }
            lastCrossing = frame;
        }
    }

private:
    long long lastCrossing = -1;
    bool armed = false;
};

// A whole decimal number within [0, max].
bool ParseNumber(const char* text, long long max, long long* out)
{
    // Requiring a digit first turns away signs, spaces and empty text, which strtoll would
    // otherwise accept.
    if (text == nullptr || *text < '0' || *text > '9')
        return false;
    // errno is cleared so that an out-of-range value shows up as ERANGE. *end must reach the
    // terminator, so "12x" fails.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || value > max)
        return false;
    *out = value;
    return true;
}

bool ParseOptions(int argc, char** argv, long long* seed, long long* frames, long long* windowFrames)
{
    bool haveSeed = false, haveFrames = false;
    // Arguments come in flag-value pairs. A flag with no value, a value over 2^40, an unknown
    // flag, a repeated --seed or --frames, or a zero --frames or --window fails.
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            return false;
        long long value = 0;
        if (!ParseNumber(argv[i + 1], 1ll << 40, &value))
            return false;
        // The seed must fit 32 bits because main passes it on as uint32_t. --window may repeat,
        // and the last one wins.
        if (std::strcmp(argv[i], "--seed") == 0 && !haveSeed && value <= 0xFFFFFFFFll) {
            *seed = value;
            haveSeed = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && !haveFrames && value > 0) {
            *frames = value;
            haveFrames = true;
        } else if (std::strcmp(argv[i], "--window") == 0 && value > 0) {
            *windowFrames = value;
        } else {
            return false;
        }
    }
    return haveSeed && haveFrames;
}

}  // namespace

int main(int argc, char** argv)
{
    // 216000 frames is 60 × 3600, an hour at 60 frames a second.
    long long seed = 0, frames = 0, windowFrames = 216000;
    if (!ParseOptions(argc, argv, &seed, &frames, &windowFrames)) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    StartHeadless(sceneState, static_cast<uint32_t>(seed));
    // The room test is strict. With a roomSize of 100 the creature must keep |x| < 50 and |y|, |z|
    // < 25, and a frame on the boundary counts as outside.
    const float halfX = sceneState.roomSize / 2.0f, halfYZ = sceneState.roomSize / 4.0f;
    BeatTracker beats;
    Window window;
    int previousShot = sceneState.shotKind;
    bool passed = true;
    long long windowIndex = 0;
    std::printf("window,frames,beats,badBeats,glides,bursts,cuts,outsideRoom,maxBend,finite\n");
    for (long long frame = 1; frame <= frames; ++frame) {
        // The flags are taken before the step, so a glide or burst is counted once when it begins,
        // not on every frame it lasts.
        const int wasGliding = sceneState.gliding, wasBursting = sceneState.bursting;
        RunHeadlessFrame(sceneState);
        const SceneState& s = sceneState;
        window.glides += !wasGliding && s.gliding;
        window.bursts += !wasBursting && s.bursting;
        window.cuts += s.shotKind != previousShot;
        previousShot = s.shotKind;
        const Vec3& p = s.worldPosition;
        window.outsideRoom += !(std::fabs(p.x) < halfX && std::fabs(p.y) < halfYZ && std::fabs(p.z) < halfYZ);
        window.maxAbsBend = std::fmax(window.maxAbsBend, std::fabs(s.bendAngle));
        // The tracker is never reset between windows. A beat can therefore span two windows, and
        // it is counted in the one holding its second crossing.
        beats.Observe(s, frame, window);

        // A row is printed at each full window and at the last frame; when frames is a multiple of
        // the window the two coincide and only one row is printed. Finiteness is checked only on
        // the state at these frames.
        if (frame % windowFrames == 0 || frame == frames) {
            FiniteCheck finite;
            CheckState(finite, s);
            const bool full = frame % windowFrames == 0;
            // A partial last window only has to be finite, free of bad beats and inside the room.
            // A full one must also show at least one good beat, glide, burst and cut.
            const bool ok =
                finite.ok && window.badBeats == 0 && window.outsideRoom == 0 &&
                (!full || (window.goodBeats > 0 && window.glides > 0 && window.bursts > 0 && window.cuts > 0));
            // The last column is yes, or the name of the first non-finite member.
            std::printf("%lld,%lld,%lld,%lld,%lld,%lld,%lld,%lld,%.3g,%s\n", ++windowIndex, frame, window.goodBeats,
                        window.badBeats, window.glides, window.bursts, window.cuts, window.outsideRoom,
                        window.maxAbsBend, finite.ok ? "yes" : finite.firstBad);
            // Flushed so that each row appears as soon as its window ends during a long run.
            std::fflush(stdout);
            // One bad window fails the run, but the run still continues to its last frame.
            passed = passed && ok;
            window = Window{};
        }
    }
    // Days are frames / (60 × 86400), so 5184000 frames print 1.00.
    std::printf(
        "%s: %lld frames (%.2f simulated days), seed %lld; checked every window: all members finite, "
        "creature inside the room, stroke beating every 0.75 s, glides, bursts and camera cuts happening\n",
        passed ? "PASS" : "FAIL", frames, static_cast<double>(frames) / (60.0 * 86400.0), seed);
    // 0 on pass and 1 on failure; bad arguments returned 2 earlier.
    return passed ? 0 : 1;
}
