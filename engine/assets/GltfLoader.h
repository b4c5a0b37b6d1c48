// Loads a glTF 2.0 file (binary .glb or text .gltf) into the active scene: nodes become GameObjects
// with their names, hierarchy and poses; meshes become Mesh resources (one sub-mesh per primitive,
// material slots in primitive order, morph targets as named blend shapes); materials are made once
// per glTF material and shared by every renderer that uses them; animations become clips of an
// Animation component.
//
// Space. glTF is right-handed, the engine left-handed: positions, normals and tangents have Z
// negated, rotations (x, y, z, w) become (-x, -y, z, w), triangle winding is reversed, and texture
// coordinates are turned upside down (v' = 1 - v) because the engine's v runs upwards. Vectors inside
// extras are in glTF space too and are converted the same way.
//
// Extras understood (all optional):
//   node      {"tag": "MainCamera",
//              "layer": "Ivories" | 8,
//              "active": false,                      the object starts inactive
//              "rendererEnabled": false,             its MeshRenderer starts switched off
//              "collider": {"type": "box", "center": [x,y,z], "size": [x,y,z]}
//                        | {"type": "sphere", "center": [x,y,z], "radius": r}
//                        | {"type": "mesh"},
//              "camera": {"fieldOfView": 60, "nearClipPlane": 0.3, "farClipPlane": 1000,
//                         "cullingMask": ["Default", "Ivories"] | 256, "clearFlags": "SolidColor" |
//                         "Depth" | "Skybox" | "Nothing", "backgroundColor": [r,g,b,a], "depth": 0,
//                         "enabled": true},
//              "overlay": {"texture": "Textures/warten", "enabled": false, "keepAspect": true}}
//   material  {"shader": "Diffuse", "color": [r,g,b,a], "mainTexture": "Textures/x",
//              "mainTextureScale": [u,v], "mainTextureOffset": [u,v], "textures": {"_BumpMap": "Textures/y"},
//              "floats": {"_Shininess": 0.5}}
//              Without a shader the material is "Diffuse"; without a colour the base colour factor is
//              used; without a main texture an embedded base colour texture is used, if any.
//   mesh      {"targetNames": ["Mouth", ...]}       names of the morph targets, in target order
//
// A mesh with morph targets also gets a MorphComponent (channels named by its targets) and a
// MorphUpdater, switched off. An animation is put on the nearest common ancestor of the nodes it
// moves, as a clip named like the animation; its curves address the nodes by their name path.
//
// A file that cannot be read, is truncated or holds inconsistent data gives an error naming the
// file and the problem; nothing is added to the scene then.
#pragma once

#include "engine/core/Scene.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

struct GltfLoadResult {
    std::string error; // empty on success
    std::vector<std::string> warnings;
    std::vector<GameObject*> roots;
    int objects = 0, meshes = 0, materials = 0, clips = 0;
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

// scene must be the active scene (objects are created in it).
GltfLoadResult LoadGltfScene(const std::filesystem::path& file, Scene& scene);
// The same from bytes in memory; name is used in messages, baseDir for external buffers of .gltf.
GltfLoadResult LoadGltfFromMemory(std::span<const uint8_t> bytes, std::string_view name, Scene& scene,
                                  const std::filesystem::path& baseDir = {});

// Registers a scene name whose builder loads the glTF resource (a path below the asset root without
// extension, e.g. "Scenes/brenvik") and then calls then(scene) to add the scene's own components.
// A failed load is written to the log and kept as the scene's loadError(); then still runs, on an
// empty scene.
// Reads and parses a scene file (by resource path, as RegisterGltfScene names it) on a worker thread,
// makes its meshes and decodes the textures its materials and overlays name, so that its later load
// only makes the objects. alsoDecode: further resources the scene's own code loads when it starts
// (textures, or material files whose textures are decoded). The load waits for the worker if it is
// not done yet. False when the file is missing or the platform has no threads (the load then reads it
// itself).
bool PreloadGltf(std::string_view resourcePath, std::vector<std::string> alsoDecode = {});
// True once the worker of a read-ahead is done (it asks the window for a frame then).
bool PreloadDone(std::string_view resourcePath);
// Hands a finished read-ahead's textures to the GPU, for about budgetMs per call, so that the first
// frame of the scene does not make their smaller levels (a software rasteriser stops its drawing for
// each and makes the code for it at the first). Its meshes wait for that frame: uploaded ahead they
// would double the scene's memory on every 2D page. True while some are left (call again in a later
// frame); false when all are up or there is nothing (yet) to upload. Main thread, with the renderer
// running.
bool UploadPreloaded(std::string_view resourcePath, double budgetMs);
// Waits until every read-ahead is done, keeping what they read (benchmarks: the time a user spends on
// the first page).
void FinishPreloads();
// Waits for and forgets every file read ahead (the end of the program, tests).
void DropPreloads();

void RegisterGltfScene(std::string sceneName, std::string resourcePath,
                       std::function<void(Scene&)> then = {});

} // namespace engine
