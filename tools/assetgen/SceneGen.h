// Builds the head scene "brenvik" into a glTF writer, and reports what it made.
#pragma once

#include "Glb.h"

#include <string>

namespace assetgen {

struct SceneStats {
    size_t nodes = 0, meshes = 0;
    size_t visibleTriangles = 0; // delivered with renderers on, heads included
    size_t maxToothStateTriangles = 0;
    std::string maxToothStateName;
};

SceneStats BuildScene(GlbWriter& w);

// Jaw space (the frame of "Ivories") to world space.
Pose IvoriesPose();
// The lower jaw's pivot and the rotation that opens the mouth fully, in world space.
Pose LowerJawPose();
constexpr float kMouthOpenDegrees = 30.0f;

// Heads (woman: with the hair object). Meshes in world space; returns the head's mesh index.
struct HeadMeshes {
    MeshData head;
    MeshData hair; // empty for the man
};
HeadMeshes BuildHead(bool woman);
MeshData BuildTongue(); // jaw space

// The layout of a face, shared by the head meshes and the skin textures painted onto them. The skin
// is mapped by its cylinder angle theta (0 in front, u = (theta + pi) / 2 pi) and its height y
// (v = (y - kHeadBottom) / (kHeadTop - kHeadBottom)), both in world space with the face towards -Z.
constexpr float kHeadTop = 162, kHeadBottom = -190;
struct FaceMarks {
    float x = 0;       // the skin's x at (theta, y)
    float lip = 0;     // 1 on the red of the lips
    float eye = 0;     // 1 inside the opening of the lids
    float iris = 0;    // 1 on the iris, inside the opening
    float pupil = 0;   // 1 on the pupil
    float lidLine = 0; // the lash line along both lids
    float brow = 0;    // brow hair
    float hair = 0;    // scalp hair (the man's short hair; under the woman's hair object)
    float nostril = 0;
    float lipAt = 0;     // across the red: 0 at the closing line, 1 at the upper border, -1 at the lower
    float lipCorner = 0; // 1 in the corners of the mouth
    float lipRoll = 0;   // the pale line of skin along the upper lip's border
    float lipShade = 0;  // the shadow the lower lip casts on the skin below it
};
FaceMarks FaceMarksAt(bool woman, float theta, float y);
// The woman's hair falls in locks: 1 on the crest of a lock, 0 in the groove between two, at the
// angle theta around the head and t down the hair (0 at the crown, 1 at the ends).
float HairLock(float theta, float t);

} // namespace assetgen
