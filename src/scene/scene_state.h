// Everything the scene keeps from one frame to the next, in one static record.
// Setup writes the rest pose, the step advances it, drawing and the message
// hook read it and keep their own members. Sizes are fixed: nothing in here
// is ever allocated or resized.
#pragma once

#include <cstdint>

#include "scene/shared_types.h"

// Seven joints: jointSpacing, joints, jointVelocities, jointsBody and jointsAligned each hold one
// entry per joint, and kSegmentCount is one fewer, six.
inline constexpr int kJointCount = 7;
inline constexpr int kSegmentCount = 6;
inline constexpr int kArcCount = 5;
// The head arc's 9 points and the body arcs' 33 add up to the 42 centreline points.
inline constexpr int kHeadArcPoints = 9;
inline constexpr int kBodyArcPoints = 33;
inline constexpr int kCentrelinePoints = 42;
// One fewer than the centreline points, so the per-segment arrays (lengths, tangents, ups, sides)
// hold one entry per pair of neighbouring points: 42 points give 41.
inline constexpr int kCentreSegments = 41;
inline constexpr int kSliceCount = 25;
// The body sheet is a grid of 55 rings by 19 columns, 1045 vertices per side.
inline constexpr int kSheetRings = 55;
inline constexpr int kSheetColumns = 19;
inline constexpr int kSheetVertexCount = kSheetRings * kSheetColumns;
// Six indices per grid cell: 54 × 18 cells × 6 = 5832 indices per side. With 1045 vertices, every
// vertex number lies far below the 65536 that a uint16_t index can address.
inline constexpr int kSheetIndexCount = (kSheetRings - 1) * (kSheetColumns - 1) * 6;
inline constexpr int kWebStripVertices = 22;
inline constexpr int kRidgeStripVertices = 42;
inline constexpr int kRearStripVertices = 14;
inline constexpr int kSmallFinVertices = 12;

// Every member has a constant default, so the constinit instance in scene_state.cpp is complete
// before any code runs. That file's static_assert keeps the record trivially copyable and
// standard-layout, so adding a member with its own constructor, destructor or virtual function, or
// a std::string or std::vector, stops the build.
struct SceneState {
    // Fixed values and clocks
    float roomSize = 500.0f;
    float unitMass = 1.0f;
    // 1/60 s, about 0.0167 s, the same step as FramePacer::stepSeconds in host mode.
    float stepSeconds = 1.0f / 60.0f;
    float simClock = 0.0f;
    float drawFadeClock = 0.0f;
    int32_t firstStep = 1;

    // Skeleton, in the local frame
    float arcLengths[kArcCount]{};
    float snoutExtension = 0.0f;
    // Exactly kJointCount values: a longer initializer does not compile, and a shorter one leaves
    // the missing joints at 0.
    float jointSpacing[kJointCount] = {0.0f, 10.0f, 5.0f, 4.0f, 3.0f, 2.0f, 1.0f};
    Vec3 joints[kJointCount]{};
    Vec3 jointVelocities[kJointCount]{};
    Vec3 segmentDirections[kSegmentCount]{};
    Vec3 headArc[kHeadArcPoints]{};
    Vec3 bodyArcs[kBodyArcPoints]{};
    Vec3 centreline[kCentrelinePoints]{};
    float centreSegmentLengths[kCentreSegments]{};
    Vec3 centreTangents[kCentreSegments]{};
    Vec3 centreUps[kCentreSegments]{};
    Vec3 centreSides[kCentreSegments]{};

    // Body-frame copies of the skeleton
    Vec3 centrelineBody[kCentrelinePoints]{};
    Vec3 jointsBody[kJointCount]{};
    // These have the same lengths as the local and body-frame arrays above, so one index runs over
    // every copy.
    Vec3 centrelineAligned[kCentrelinePoints]{};
    Vec3 jointsAligned[kJointCount]{};
    Vec3 bodyTangents[kCentreSegments]{};
    Vec3 bodyUps[kCentreSegments]{};
    Vec3 bodySides[kCentreSegments]{};

    // Body surface
    SheetVertex sheetVertsRight[kSheetVertexCount]{};
    SheetVertex sheetVertsLeft[kSheetVertexCount]{};
    uint16_t sheetIndicesRight[kSheetIndexCount]{};
    uint16_t sheetIndicesLeft[kSheetIndexCount]{};
    int32_t sheetSegmentRight[kSheetVertexCount]{};
    int32_t sheetSegmentLeft[kSheetVertexCount]{};
    Vec3 sheetLocalRight[kSheetVertexCount]{};
    Vec3 sheetLocalLeft[kSheetVertexCount]{};
    Vec3 sheetNormalLocalRight[kSheetVertexCount]{};
    Vec3 sheetNormalLocalLeft[kSheetVertexCount]{};

    // Mass model
    Vec3 massPoints[kSliceCount]{};
    int32_t massPointSegment[kSliceCount]{};
    float massPointOffset[kSliceCount]{};
    float massPointWeights[kSliceCount]{};
    float totalMass = 0.0f;
    Vec3 massPointsCentred[kSliceCount]{};
    Vec3 massPointsAligned[kSliceCount]{};
    Vec3 massPointsReference[kSliceCount]{};
    float yawInertia = 0.0f;
    float pitchInertia = 0.0f;

    // Drag model and forces
    int32_t dragPointSegment[kSliceCount]{};
    float dragPointOffset[kSliceCount]{};
    Vec3 dragPoints[kSliceCount]{};
    Vec3 prevDragPoints[kSliceCount]{};
    Vec3 dragPointMotion[kSliceCount]{};
    Vec3 dragPointTangents[kSliceCount]{};
    Vec3 dragPointSides[kSliceCount]{};
    Vec3 dragPointUps[kSliceCount]{};
    Vec3 dragPointsBody[kSliceCount]{};
    float dragPointNormalSpeed[kSliceCount]{};
    float dragPointNormalSpeedSq[kSliceCount]{};
    float dragPointArea[kSliceCount]{};
    Vec3 dragPointForces[kSliceCount]{};
    Vec3 dragPointMoments[kSliceCount]{};
    // netForce and netTorque are single vectors, beside the per-slice forces and moments above.
    Vec3 netForce{0.0f, 0.0f, 0.0f};
    Vec3 netTorque{0.0f, 0.0f, 0.0f};

    // Rigid-body motion and orientation
    Vec3 localOffset{0.0f, 0.0f, 0.0f};
    Vec3 localVelocity{0.0f, 0.0f, 0.0f};
    float localSpeed = 0.0f;
    float verticalSpeed = 0.0f;
    float bodyYaw = 0.0f;
    float yawRate = 0.0f;
    float pitchRate = 0.0f;
    float rollRate = 0.0f;
    // The body and world axes start as the same set: forward +z, side +x, up +y. At these values
    // Cross(bodyUp, bodyForward) gives (1, 0, 0), which is bodySide.
    Vec3 bodyForward{0.0f, 0.0f, 1.0f};
    Vec3 bodySide{1.0f, 0.0f, 0.0f};
    Vec3 bodyUp{0.0f, 1.0f, 0.0f};
    Vec3 worldForward{0.0f, 0.0f, 1.0f};
    Vec3 worldSide{1.0f, 0.0f, 0.0f};
    Vec3 worldUp{0.0f, 1.0f, 0.0f};
    Vec3 worldPosition{0.0f, 0.0f, 0.0f};
    Vec3 prevWorldPosition{0.0f, 0.0f, 0.0f};
    Vec3 worldVelocity{0.0f, 0.0f, 0.0f};

    // Wandering and behaviour
    Vec3 wanderTarget{0.0f, 5.0f, 0.0f};
    Vec3 wanderTargetVelocity{0.0f, 0.0f, 0.0f};
    float wanderPeriod = 0.0f;
    float wanderClock = 0.0f;
    int32_t returningHome = 0;
    int32_t returnPending = 0;
    float returnPendingClock = 0.0f;
    float returnPendingDelay = 0.0f;
    int32_t cruiseEnabled = 1;
    float cruiseClock = 0.0f;
    float cruiseLimit = 0.0f;
    int32_t gliding = 0;
    float glideClock = 0.0f;
    float glideLimit = 10.0f;
    int32_t burstWaiting = 0;
    float burstWaitClock = 0.0f;
    float burstWaitLimit = 0.0f;
    int32_t bursting = 0;
    float burstClock = 0.0f;
    float burstLimit = 0.0f;
    int32_t burstsLeft = 0;
    float strokeClock = 0.0f;
    float turnCommand = 0.0f;
    float pitchCommand = 0.0f;
    float strokeCommand = 0.0f;

    // Oscillators
    float bendStiffness = 0.0f;
    float bendAngle = 0.0f;
    float bendRate = 0.0f;
    float tailSwing = 0.0f;
    float tailSwingRate = 0.0f;
    float twistDrive = 0.0f;
    float twistAngle = 0.0f;
    float twistRate = 0.0f;
    float tailPitchDegrees = 0.0f;

    // Side fins and webs
    float leftFinAngle = 0.15707964f;
    float rightFinAngle = 0.15707964f;
    float leftFinRate = 0.0f;
    float rightFinRate = 0.0f;
    float leftFinOuterAngle = 0.0f;
    float rightFinOuterAngle = 0.0f;
    int32_t leftFinFolded = 0;
    int32_t rightFinFolded = 0;
    float leftFinFoldedPose[2]{};
    float rightFinFoldedPose[2]{};
    int32_t leftFinSpread = 0;
    int32_t rightFinSpread = 0;
    int32_t leftFinUnfold = 0;
    int32_t rightFinUnfold = 0;
    Vec3 leftFinTip{0.0f, 0.0f, 0.0f};
    Vec3 rightFinTip{0.0f, 0.0f, 0.0f};
    Vec3 leftFinTipVelocity{0.0f, 0.0f, 0.0f};
    Vec3 rightFinTipVelocity{0.0f, 0.0f, 0.0f};
    // Four web strips, upper and lower for each side fin, each of kWebStripVertices (22) vertices.
    SheetVertex leftWebUpperStrip[kWebStripVertices]{};
    SheetVertex leftWebLowerStrip[kWebStripVertices]{};
    SheetVertex rightWebUpperStrip[kWebStripVertices]{};
    SheetVertex rightWebLowerStrip[kWebStripVertices]{};
    Vec3 leftWebForce{0.0f, 0.0f, 0.0f};
    Vec3 rightWebForce{0.0f, 0.0f, 0.0f};
    Vec3 leftWebCentroid{0.0f, 0.0f, 0.0f};
    Vec3 rightWebCentroid{0.0f, 0.0f, 0.0f};

    // Median fins
    SheetVertex ridgeFinStripA[kRidgeStripVertices]{};
    SheetVertex ridgeFinStripB[kRidgeStripVertices]{};
    SheetVertex rearFinStripA[kRearStripVertices]{};
    SheetVertex rearFinStripB[kRearStripVertices]{};
    // smallFinTriangles and smallFinIndices share the count kSmallFinVertices, 12 each.
    SheetVertex smallFinTriangles[kSmallFinVertices]{};
    uint16_t smallFinIndices[kSmallFinVertices]{};

    // Pointer and buttons
    int32_t cursorX = 0;
    int32_t cursorY = 0;
    int32_t cursorDeltaX = 0;
    int32_t cursorDeltaY = 0;
    float cursorSpeedX = 0.0f;
    int32_t pointerX = 0;
    int32_t pointerY = 0;
    int32_t prevPointerX = 0;
    int32_t prevPointerY = 0;
    Vec2 pointerVelocity{0.0f, 0.0f};
    Vec2 prevPointerVelocity{0.0f, 0.0f};
    Vec2 pointerAcceleration{0.0f, 0.0f};
    int32_t mouseActive = 0;
    int32_t mouseCooling = 0;
    int32_t mouseMoveCount = 0;
    int32_t mouseQuietCount = 0;
    float mouseCoolClock = 0.0f;
    float mouseCoolLimit = 0.0f;
    int32_t leftButtonDown = 0;
    int32_t rightButtonDown = 0;
    int32_t leftButtonRecent = 0;
    int32_t rightButtonRecent = 0;
    float leftButtonClock = 0.0f;
    float leftButtonLimit = 0.0f;
    float rightButtonClock = 0.0f;
    float rightButtonLimit = 0.0f;
    int32_t userInteracting = 0;

    // Camera
    Vec3 followPoint{0.0f, 0.0f, 0.0f};
    Vec3 followVelocity{0.0f, 0.0f, 0.0f};
    float followSpeed = 0.0f;
    float shotTimer = 0.0f;
    float shotDuration = 0.0f;
    int32_t shotKind = 0;
    float shotFov = 0.15707964f;
    float frameFov = 0.0f;
    Vec3 cameraEye{0.0f, 0.0f, 0.0f};

    // Colour and overlay
    float hueTimer = 0.0f;
    float huePhaseLength = 20.0f;
    // The colour values are double, matching HsvColour's h, s and v inputs; only its r, g, b
    // output is float.
    double saturationTarget = 0.8;
    double creatureValue = 1.0;
    double creatureHue = 0.0;
    double creatureSaturation = 0.0;
    HsvColour creatureColour{};
    // A one-byte flag; HostedSaverApp::InitSceneOnce sets it to 1 when frames per second were
    // asked for.
    uint8_t showStats = 0;
};

// The one instance, in static storage for the life of the process.
extern SceneState sceneState;
