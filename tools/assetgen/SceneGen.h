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

} // namespace assetgen
